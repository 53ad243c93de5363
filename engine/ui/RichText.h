#pragma once

#include <string_view>
#include <vector>

#include "engine/ui/TextRun.h"

namespace engine {

/// The markup of rich labels, parsed into runs of one style each. Tags (names in any case):
/// - `<b>` `</b>` bold, `<u>` `</u>` underline;
/// - `<size=N%>` `</size>` font size relative to the label (N > 0);
/// - `<line-height=N%>` `</line-height>` line height relative to the font's (N > 0);
/// - `<color=#RGB>`, `#RRGGBB` or `#RRGGBBAA`, `</color>` (also spelled `colour`); the short
///   form `<#RGB>` (`<#RRGGBB>`, `<#RRGGBBAA>`) is the same colour tag;
/// - `<link=ID>` `</link>` (the ID may be quoted: `<link="privacy">`), for LinkAt;
/// - `<br>` a line break.
/// Tags nest; a closing tag ends the innermost open tag of its kind; tags left open run to the end.
/// Anything else between `<` and `>` (unknown names, bad values, a closing tag with nothing open,
/// a `<` without `>`) is kept as plain text.
class RichText {
public:
    /// Runs in order; neighbours of the same style are merged and empty runs left out.
    static std::vector<TextRun> Parse(std::string_view markup);
};

} // namespace engine
