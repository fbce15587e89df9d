#pragma once
// The debugger output of the run-time library stand-in: texts a program sends for a debugger
// to show. Silent by default; an application or a test attaches a listener that receives each
// text (StdErrDebugListener writes them to standard error).
//
// Threads: OutputDebugString may be called from any thread; the listener runs on the calling
// thread, one call at a time, and must not call SetDebugListener.

#include <functional>
#include <string_view>

namespace nephora {

using TDebugListener = std::function<void(std::string_view AText)>;

/// Hands AText to the attached listener; does nothing when none is attached.
void OutputDebugString(std::string_view AText);
/// Attaches AListener in place of the one attached before, which it gives back (nullptr
/// detaches).
TDebugListener SetDebugListener(TDebugListener AListener);
/// A listener that writes each text and a line break to standard error.
TDebugListener StdErrDebugListener();

}  // namespace nephora
