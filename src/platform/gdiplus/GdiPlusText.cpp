// Text through Pango: one layout per call, on a context of its own with unhinted metrics, so
// that text measures the same whatever the surface's transform and draws where it measured.
// Lines are placed by this code (not by the layout), so that lines cut by the layout
// rectangle or by trimming can be left out.

#include "platform/gdiplus/GdiPlusText.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdiplus/GdiPlus_p.h"
#include "platform/objects/SysUtils.h"

namespace nephora::gdiplus {

namespace {

// ---- The text as laid out -------------------------------------------------------------------

// The UTF-8 text Pango lays out, and for each of its bytes how many UTF-16 units of the
// caller's text come before it.
struct TLaidText {
  std::string Text;
  /// Text.size() + 1 entries; the last is the number of units taken.
  std::vector<std::int32_t> Units;
  /// Byte ranges of characters marked by a hotkey prefix.
  std::vector<std::pair<int, int>> Marks;
};

bool IsBlank(char32_t C) {
  return C == ' ' || C == '\t';
}

bool IsLineBreak(char32_t C) {
  return C == '\n' || C == '\r';
}

TLaidText LaidText(std::string_view Text, std::int32_t Length, HotkeyPrefix Hotkey,
                   bool TrailingSpaces) {
  std::u16string units = UTF8ToUTF16(Text.substr(0, Text.find('\0')));
  if (Length >= 0 && static_cast<std::size_t>(Length) < units.size()) {
    std::size_t n = static_cast<std::size_t>(Length);
    if (n > 0 && units[n - 1] >= 0xD800 && units[n - 1] < 0xDC00) --n;  // half a pair
    units.resize(n);
  }
  // Code points with the unit each starts at.
  std::vector<std::pair<char32_t, std::int32_t>> chars;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    const auto at = static_cast<std::int32_t>(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    chars.emplace_back(c, at);
  }
  TLaidText out;
  // Blanks wait here until something other than a line break follows them.
  std::vector<std::pair<char32_t, std::int32_t>> blanks;
  const auto emit = [&](char32_t C, std::int32_t At, bool Marked) {
    const std::size_t from = out.Text.size();
    AppendUTF8(out.Text, C);
    out.Units.resize(out.Text.size(), At);
    if (Marked) out.Marks.emplace_back(static_cast<int>(from), static_cast<int>(out.Text.size()));
  };
  const auto flushBlanks = [&](bool Keep) {
    if (Keep)
      for (const auto& b : blanks) emit(b.first, b.second, false);
    blanks.clear();
  };
  for (std::size_t i = 0; i < chars.size(); ++i) {
    auto [c, at] = chars[i];
    bool marked = false;
    if (c == '&' && Hotkey != HotkeyPrefixNone) {
      if (i + 1 == chars.size()) break;  // a prefix with nothing to mark
      ++i;
      c = chars[i].first;
      // "&&" is one "&"; counted from the first.
      marked = c != '&' && Hotkey == HotkeyPrefixShow;
    }
    if (IsBlank(c) && !marked) {
      blanks.emplace_back(c, at);
      continue;
    }
    flushBlanks(TrailingSpaces || !IsLineBreak(c));
    emit(c, at, marked);
  }
  flushBlanks(TrailingSpaces);
  out.Units.push_back(static_cast<std::int32_t>(units.size()));
  return out;
}

// ---- Layout ---------------------------------------------------------------------------------

struct TShownLine {
  PangoLayoutLine* Line = nullptr;
  /// The line's origin (start of its baseline) and box, in layout space (pixels).
  double OriginX = 0;
  double Baseline = 0;
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
  /// Its ink box (glyph overhangs), in layout space.
  double InkLeft = 0, InkTop = 0, InkRight = 0, InkBottom = 0;
};

// Text laid out in a layout rectangle: the lines shown, and where layout space (along the
// line, across the lines) lies in world coordinates.
struct TTextBlock {
  TTextBlock() = default;
  TTextBlock(const TTextBlock&) = delete;
  TTextBlock& operator=(const TTextBlock&) = delete;
  ~TTextBlock() {
    if (Layout) g_object_unref(Layout);
  }

  PangoLayout* Layout = nullptr;
  std::vector<TShownLine> Lines;
  cairo_matrix_t ToWorld;
  /// The box of the lines shown, in world coordinates, cut to the clip.
  TGPRectF Box;
  std::int32_t Fitted = 0;
  /// Where the lines shown (their boxes and ink) lie, in world coordinates.
  double ExtentX1 = 0, ExtentY1 = 0, ExtentX2 = 0, ExtentY2 = 0;
  /// Drawing keeps inside this world rectangle (when Clipped).
  bool Clipped = false;
  double ClipX1 = 0, ClipY1 = 0, ClipX2 = 0, ClipY2 = 0;
};

PangoAlignment PangoAlignmentOf(StringAlignment Align, bool RightToLeft) {
  if (Align == StringAlignmentCenter) return PANGO_ALIGN_CENTER;
  return (Align == StringAlignmentFar) != RightToLeft ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
}

// Where a block of Size starts in a bound of Bound (0: none, the block is placed around
// the start) for Align.
double AlignedStart(StringAlignment Align, double Size, double Bound) {
  const double room = Bound > 0 ? Bound - Size : -Size;
  if (Align == StringAlignmentCenter) return room / 2;
  return Align == StringAlignmentFar ? room : 0;
}

double FromPango(int V) {
  return static_cast<double>(V) / PANGO_SCALE;
}

// A size in Pango's units, kept within their range.
int ToPango(double V) {
  return static_cast<int>(std::lround(std::min(V, 1e6) * PANGO_SCALE));
}

PangoLayout* NewTextLayout(const TLaidText& Laid, const GpFontFamily& Family, std::int32_t Style,
                           double EmPixels, const GpStringFormat& Format, bool Antialias) {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options,
                                   Antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  const bool rtl = (Format.Flags & StringFormatFlagsDirectionRightToLeft) != 0;
  pango_context_set_base_dir(context, rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
  PangoLayout* layout = pango_layout_new(context);
  g_object_unref(context);
  pango_layout_set_auto_dir(layout, FALSE);

  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, Family.Name.c_str());
  pango_font_description_set_absolute_size(font, std::min(EmPixels, 1e6) * PANGO_SCALE);
  pango_font_description_set_weight(
      font, Style & FontStyleBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(
      font, Style & FontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);

  PangoAttrList* attrs = pango_attr_list_new();
  if (Style & FontStyleUnderline)
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (Style & FontStyleStrikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
  if (Format.Flags & StringFormatFlagsNoFontFallback)
    pango_attr_list_insert(attrs, pango_attr_fallback_new(FALSE));
  for (const auto& [from, to] : Laid.Marks) {
    PangoAttribute* mark = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    mark->start_index = static_cast<guint>(from);
    mark->end_index = static_cast<guint>(to);
    pango_attr_list_insert(attrs, mark);
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  pango_layout_set_text(layout, Laid.Text.data(), static_cast<int>(Laid.Text.size()));
  return layout;
}

// Lays out Laid in Rect with Format; EmPixels is the em size in world units.
void LayOut(TTextBlock& Block, const TLaidText& Laid, const GpFontFamily& Family,
            std::int32_t Style, double EmPixels, const TGPRectF& Rect, const GpStringFormat& Format,
            bool Antialias) {
  const bool vertical = (Format.Flags & StringFormatFlagsDirectionVertical) != 0;
  const bool rtl = (Format.Flags & StringFormatFlagsDirectionRightToLeft) != 0;
  const bool noWrap = (Format.Flags & StringFormatFlagsNoWrap) != 0;
  // Bounds along the lines and across them.
  const double along = std::max(0.0, static_cast<double>(vertical ? Rect.Height : Rect.Width));
  const double across = std::max(0.0, static_cast<double>(vertical ? Rect.Width : Rect.Height));

  Block.Layout = NewTextLayout(Laid, Family, Style, EmPixels, Format, Antialias);
  PangoLayout* layout = Block.Layout;
  pango_layout_set_alignment(layout, PangoAlignmentOf(Format.Align, rtl));
  const StringTrimming trim = Format.Trimming;
  const bool ellipsis = trim == StringTrimmingEllipsisCharacter ||
                        trim == StringTrimmingEllipsisWord || trim == StringTrimmingEllipsisPath;
  const PangoEllipsizeMode ellipsize =
      trim == StringTrimmingEllipsisPath ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END;
  // Without wrapping, character and word trimming keep the first line of each paragraph.
  bool firstLines = false;
  if (along > 0) {
    pango_layout_set_width(layout, ToPango(along));
    if (!noWrap) {
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
      if (ellipsis && across > 0) {
        pango_layout_set_ellipsize(layout, ellipsize);
        pango_layout_set_height(layout, ToPango(across));
      }
    } else if (ellipsis) {
      pango_layout_set_ellipsize(layout, ellipsize);  // one line per paragraph
    } else if (trim == StringTrimmingCharacter || trim == StringTrimmingWord) {
      pango_layout_set_wrap(layout, trim == StringTrimmingWord ? PANGO_WRAP_WORD : PANGO_WRAP_CHAR);
      firstLines = true;
    } else {
      pango_layout_set_width(layout, -1);
    }
  }

  // The lines, stacked by this code so that lines left out leave no gap.
  const bool lineLimit = (Format.Flags & StringFormatFlagsLineLimit) != 0;
  std::vector<int> starts;  // byte index of every line of the layout
  int lastShown = -1;       // its index in starts
  double y = 0;
  bool full = false;
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    starts.push_back(line->start_index);
    if (full || (firstLines && !line->is_paragraph_start)) continue;
    PangoRectangle ink, logical, own;
    pango_layout_iter_get_line_extents(it, &ink, &logical);
    pango_layout_line_get_extents(line, nullptr, &own);
    const double height = FromPango(logical.height);
    if (across > 0 && (lineLimit ? y + height > across + 1e-3 : y >= across)) {
      full = true;
      continue;
    }
    TShownLine shown;
    shown.Line = line;
    shown.Left = FromPango(logical.x);
    shown.Top = y;
    shown.Width = FromPango(logical.width);
    shown.Height = height;
    shown.OriginX = FromPango(logical.x - own.x);
    shown.Baseline = y + FromPango(pango_layout_iter_get_baseline(it) - logical.y);
    const double dy = y - FromPango(logical.y);
    shown.InkLeft = FromPango(ink.x);
    shown.InkRight = FromPango(ink.x + ink.width);
    shown.InkTop = FromPango(ink.y) + dy;
    shown.InkBottom = FromPango(ink.y + ink.height) + dy;
    Block.Lines.push_back(shown);
    lastShown = static_cast<int>(starts.size()) - 1;
    y += height;
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);

  // Through the end of the last line shown, its line break included.
  if (lastShown >= 0) {
    const std::size_t next = static_cast<std::size_t>(lastShown) + 1;
    const std::size_t end =
        next < starts.size() ? static_cast<std::size_t>(starts[next]) : Laid.Text.size();
    Block.Fitted = Laid.Units[std::min(end, Laid.Text.size())];
  }

  double left = 0, right = 0;
  if (!Block.Lines.empty()) {
    left = Block.Lines.front().Left;
    right = left + Block.Lines.front().Width;
    for (const auto& l : Block.Lines) {
      left = std::min(left, l.Left);
      right = std::max(right, l.Left + l.Width);
    }
  }
  // Without a bound along the lines the block is placed around the start.
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const double blockWidth = FromPango(logical.width);
  StringAlignment along0 = Format.Align;
  if (rtl && along0 != StringAlignmentCenter)
    along0 = along0 == StringAlignmentNear ? StringAlignmentFar : StringAlignmentNear;
  const double du = along > 0 ? 0 : AlignedStart(along0, blockWidth, 0);
  const double dv = AlignedStart(Format.LineAlign, y, across);

  // Layout space (u along the lines, v across them) to world: vertical text turns a quarter
  // clockwise, its first line at the right.
  if (vertical)
    cairo_matrix_init(&Block.ToWorld, 0, 1, -1, 0, Rect.X + std::max(0.0f, Rect.Width) - dv,
                      Rect.Y + du);
  else
    cairo_matrix_init(&Block.ToWorld, 1, 0, 0, 1, Rect.X + du, Rect.Y + dv);

  double x1 = left, y1 = 0, x2 = right, y2 = y;
  if (Block.Lines.empty()) x1 = x2 = 0;
  cairo_matrix_transform_point(&Block.ToWorld, &x1, &y1);
  cairo_matrix_transform_point(&Block.ToWorld, &x2, &y2);
  double bx1 = std::min(x1, x2), bx2 = std::max(x1, x2);
  double by1 = std::min(y1, y2), by2 = std::max(y1, y2);
  Block.ExtentX1 = bx1, Block.ExtentX2 = bx2, Block.ExtentY1 = by1, Block.ExtentY2 = by2;
  for (const auto& l : Block.Lines) {
    const double us[2] = {std::min(l.Left, l.InkLeft), std::max(l.Left + l.Width, l.InkRight)};
    const double vs[2] = {std::min(l.Top, l.InkTop), std::max(l.Top + l.Height, l.InkBottom)};
    for (double u : us)
      for (double v : vs) {
        cairo_matrix_transform_point(&Block.ToWorld, &u, &v);
        Block.ExtentX1 = std::min(Block.ExtentX1, u), Block.ExtentX2 = std::max(Block.ExtentX2, u);
        Block.ExtentY1 = std::min(Block.ExtentY1, v), Block.ExtentY2 = std::max(Block.ExtentY2, v);
      }
  }
  if (!(Format.Flags & StringFormatFlagsNoClip)) {
    // A side without a bound lies beyond the text.
    Block.ClipX1 = Rect.Width > 0 ? Rect.X : Block.ExtentX1 - 1;
    Block.ClipX2 = Rect.Width > 0 ? Rect.X + Rect.Width : Block.ExtentX2 + 1;
    Block.ClipY1 = Rect.Height > 0 ? Rect.Y : Block.ExtentY1 - 1;
    Block.ClipY2 = Rect.Height > 0 ? Rect.Y + Rect.Height : Block.ExtentY2 + 1;
    Block.Clipped = Rect.Width > 0 || Rect.Height > 0;
    bx1 = std::clamp(bx1, Block.ClipX1, Block.ClipX2);
    bx2 = std::clamp(bx2, Block.ClipX1, Block.ClipX2);
    by1 = std::clamp(by1, Block.ClipY1, Block.ClipY2);
    by2 = std::clamp(by2, Block.ClipY1, Block.ClipY2);
  }
  Block.Box = {static_cast<float>(bx1), static_cast<float>(by1), static_cast<float>(bx2 - bx1),
               static_cast<float>(by2 - by1)};
}

// Checks the arguments every text call shares and lays the text out.
Status TextBlock(TTextBlock& Block, std::string_view Text, std::int32_t Length,
                 const GpFontFamily& Family, std::int32_t Style, double EmPixels,
                 const TGPRectF* Layout, const GpStringFormat* Format, bool Antialias) {
  if (!Layout || Length < -1 || !AllFinite({Layout->X, Layout->Y, Layout->Width, Layout->Height}))
    return InvalidParameter;
  const GpStringFormat format = Format ? *Format : GpStringFormat();
  const TLaidText laid = LaidText(Text, Length, format.Hotkey,
                                  (format.Flags & StringFormatFlagsMeasureTrailingSpaces) != 0);
  if (laid.Text.empty()) {
    Block.Box = {Layout->X, Layout->Y, 0, 0};
    return Ok;
  }
  LayOut(Block, laid, Family, Style, EmPixels, *Layout, format, Antialias);
  return Ok;
}

double EmPixelsOf(const GpFont& Font) {
  return Font.EmSize * PixelsPerUnit(Font.SizeUnit);
}

// Adds the lines' glyph outlines (and decorations) to Cr's path, or draws them on Cr.
void TraceLines(cairo_t* Cr, const TTextBlock& Block, bool Draw) {
  cairo_save(Cr);
  cairo_transform(Cr, &Block.ToWorld);
  for (const auto& l : Block.Lines) {
    cairo_move_to(Cr, l.OriginX, l.Baseline);
    if (Draw)
      pango_cairo_show_layout_line(Cr, l.Line);
    else
      pango_cairo_layout_line_path(Cr, l.Line);
  }
  cairo_restore(Cr);
}

}  // namespace

// ---- Calls ----------------------------------------------------------------------------------

Status GdipMeasureString(GpGraphics* Graphics, std::string_view Text, std::int32_t Length,
                         const GpFont* Font, const TGPRectF* Layout, const GpStringFormat* Format,
                         TGPRectF* BoundingBox, std::int32_t* CodepointsFitted,
                         std::int32_t* LinesFilled) noexcept {
  if (!Graphics || !Font || !BoundingBox) return InvalidParameter;
  return Guarded([&] {
    TTextBlock block;
    const Status status = TextBlock(block, Text, Length, Font->Family, Font->Style,
                                    EmPixelsOf(*Font), Layout, Format, true);
    if (status != Ok) return status;
    *BoundingBox = block.Box;
    if (CodepointsFitted) *CodepointsFitted = block.Fitted;
    if (LinesFilled) *LinesFilled = static_cast<std::int32_t>(block.Lines.size());
    return Ok;
  });
}

Status GdipDrawString(GpGraphics* Graphics, std::string_view Text, std::int32_t Length,
                      const GpFont* Font, const TGPRectF* Layout, const GpStringFormat* Format,
                      const GpBrush* Brush) noexcept {
  if (!Graphics || !Font || !Brush) return InvalidParameter;
  return Guarded([&] {
    const bool antialias = Graphics->Hint != TextRenderingHintSingleBitPerPixelGridFit &&
                           Graphics->Hint != TextRenderingHintSingleBitPerPixel;
    TTextBlock block;
    const Status status = TextBlock(block, Text, Length, Font->Family, Font->Style,
                                    EmPixelsOf(*Font), Layout, Format, antialias);
    if (status != Ok || block.Lines.empty()) return status;

    // The glyphs' coverage, gathered in a mask of the pixels they may reach on the view drawn
    // on, so that glyphs and their decorations are one shape.
    double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
    for (double wx : {block.ExtentX1, block.ExtentX2})
      for (double wy : {block.ExtentY1, block.ExtentY2}) {
        double dx = wx, dy = wy;
        cairo_matrix_transform_point(&Graphics->World, &dx, &dy);
        x1 = std::min(x1, dx), x2 = std::max(x2, dx), y1 = std::min(y1, dy), y2 = std::max(y2, dy);
      }
    const auto within = [](double V, int From, int Length) {
      return static_cast<int>(std::clamp(V, 1.0 * From, 1.0 * From + Length));
    };
    if (within(std::floor(x1) - 2, 0, Graphics->Width()) >=
            within(std::ceil(x2) + 2, 0, Graphics->Width()) ||
        within(std::floor(y1) - 2, 0, Graphics->Height()) >=
            within(std::ceil(y2) + 2, 0, Graphics->Height()))
      return Ok;

    TRenderOp op;
    op.Source = [Brush](const GpGraphics& On) { return Brush->Pattern(On); };
    op.Kind = pkPaint;
    op.Mask = [&](const GpGraphics& On) -> cairo_pattern_t* {
      const TView& v = On.View;
      const int left = within(std::floor(x1) - 2, v.X, v.Width);
      const int top = within(std::floor(y1) - 2, v.Y, v.Height);
      const int right = within(std::ceil(x2) + 2, v.X, v.Width);
      const int bottom = within(std::ceil(y2) + 2, v.Y, v.Height);
      const TCairoSurface coverage(cairo_image_surface_create(
          CAIRO_FORMAT_A8, std::max(1, right - left), std::max(1, bottom - top)));
      nephora::internal::CheckCairo(cairo_surface_status(coverage.get()));
      if (right > left && bottom > top) {
        cairo_t* cr = cairo_create(coverage.get());
        cairo_translate(cr, -left, -top);
        cairo_transform(cr, &On.World);
        cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        if (block.Clipped) {
          cairo_rectangle(cr, block.ClipX1, block.ClipY1, block.ClipX2 - block.ClipX1,
                          block.ClipY2 - block.ClipY1);
          cairo_clip(cr);
        }
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        TraceLines(cr, block, true);
        const cairo_status_t traced = cairo_status(cr);
        cairo_destroy(cr);
        nephora::internal::CheckCairo(traced);
        cairo_surface_flush(coverage.get());
      }
      cairo_pattern_t* mask = cairo_pattern_create_for_surface(coverage.get());
      // The mask lies on the pixels; drawing happens in world coordinates.
      cairo_matrix_t toMask, shift;
      cairo_matrix_init_translate(&shift, -left, -top);
      cairo_matrix_multiply(&toMask, &On.World, &shift);
      cairo_pattern_set_matrix(mask, &toMask);
      return mask;
    };
    return Graphics->Render(op);
  });
}

Status GdipAddPathString(GpPath* Path, std::string_view Text, std::int32_t Length,
                         const GpFontFamily* Family, std::int32_t Style, float EmSize,
                         const TGPRectF* Layout, const GpStringFormat* Format) noexcept {
  if (!Path || !Family || !std::isfinite(EmSize) || EmSize <= 0 ||
      (Style & ~(FontStyleBoldItalic | FontStyleUnderline | FontStyleStrikeout)) != 0)
    return InvalidParameter;
  return Guarded([&] {
    TTextBlock block;
    const Status status =
        TextBlock(block, Text, Length, *Family, Style, EmSize, Layout, Format, true);
    if (status != Ok || block.Lines.empty()) return status;
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    TraceLines(cr, block, false);
    cairo_path_t* outline = cairo_copy_path(cr);
    // The outlines in world coordinates become closed figures.
    TPathData added;
    TFigure* figure = nullptr;
    for (int i = 0; outline->status == CAIRO_STATUS_SUCCESS && i < outline->num_data;
         i += outline->data[i].header.length) {
      const cairo_path_data_t* d = &outline->data[i];
      switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
          added.Figures.emplace_back();
          figure = &added.Figures.back();
          figure->Points.push_back({d[1].point.x, d[1].point.y, TPathPoint::ppStart});
          break;
        case CAIRO_PATH_LINE_TO:
          if (figure) figure->Points.push_back({d[1].point.x, d[1].point.y, TPathPoint::ppLine});
          break;
        case CAIRO_PATH_CURVE_TO:
          if (figure)
            for (int k = 1; k <= 3; ++k)
              figure->Points.push_back({d[k].point.x, d[k].point.y, TPathPoint::ppBezier});
          break;
        case CAIRO_PATH_CLOSE_PATH:
          if (figure) figure->Closed = true;
          break;
      }
    }
    const Status made = outline->status == CAIRO_STATUS_SUCCESS ? Ok : OutOfMemory;
    cairo_path_destroy(outline);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    if (made != Ok) return made;
    for (TFigure& f : added.Figures) {
      f.Closed = true;
      if (f.Points.size() > 1) Path->Data.Figures.push_back(std::move(f));
    }
    Path->Data.Continues = false;
    return Ok;
  });
}

}  // namespace nephora::gdiplus
