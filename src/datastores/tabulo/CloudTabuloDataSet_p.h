#pragma once
// What the Tabulo data set and connection share privately.

#include <string>

namespace nephora {
class TFiler;
}  // namespace nephora

namespace nephora::tabulo {

/// Defines the form property "Tokens" over Tokens: read whenever a form holds it, written
/// when Store is set or the writer keeps secrets (a copy that stays in memory).
void DefineTabuloTokensProperty(TFiler& Filer, std::string& Tokens, bool Store);

}  // namespace nephora::tabulo
