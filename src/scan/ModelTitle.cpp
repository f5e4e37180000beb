/*
 * Decodes the UTF-8 name to code points, recases it in place one word at a time, and encodes the
 * result back. One scan position moves over separators singly and over words as whole runs, so
 * spaces and punctuation come out as they went in. The character questions go through one shared
 * set of case rules, built on first use and kept until the program ends.
 */
#include "src/scan/ModelTitle.h"

#include "engine/gfx/Utf8.h"

#include <locale.h>
#include <wctype.h>

namespace pagelift {

namespace {

// The C library's Unicode case tables, without touching the process locale;
// without a UTF-8 locale only ASCII letters change case.
class CaseRules {
public:
    CaseRules() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) { }
    ~CaseRules()
    {
        if (locale_)
            freelocale(locale_);
    }
    CaseRules(const CaseRules&) = delete;
    CaseRules& operator=(const CaseRules&) = delete;

    // The apostrophe counts as part of a word, so "don't" becomes "Don't" and not "Don'T". Digits
    // count too: "3d" is one word whose first character has no upper case, so it stays "3d".
    bool IsWordPart(char32_t c) const { return c == U'\'' || (locale_ ? iswalnum_l(Wide(c), locale_) : iswalnum(Wide(c))); }
    bool IsLower(char32_t c) const { return locale_ ? iswlower_l(Wide(c), locale_) : iswlower(Wide(c)); }
    char32_t Upper(char32_t c) const { return static_cast<char32_t>(locale_ ? towupper_l(Wide(c), locale_) : towupper(Wide(c))); }
    char32_t Lower(char32_t c) const { return static_cast<char32_t>(locale_ ? towlower_l(Wide(c), locale_) : towlower(Wide(c))); }

private:
    static wint_t Wide(char32_t c) { return static_cast<wint_t>(c); }
    locale_t locale_;
};

const CaseRules& Rules()
{
    static const CaseRules rules;
    return rules;
}

} // namespace

std::string ModelTitle::Of(std::string_view name)
{
    const CaseRules& rules = Rules();
    std::u32string text = Utf8::DecodeAll(name);
    for (std::size_t start = 0; start < text.size();) {
        if (!rules.IsWordPart(text[start])) {
            ++start;
            continue;
        }
        std::size_t end = start;
        bool hasLower = false;
        // The call must stay left of the ||: it advances `end`, and with `hasLower` first the loop
        // would stop advancing after the first lower-case letter.
        while (end < text.size() && rules.IsWordPart(text[end]))
            hasLower = rules.IsLower(text[end++]) || hasLower;
        // One lower-case letter is enough to recase the word: "tV" becomes "Tv", while "TV" and
        // "123" are left alone.
        if (hasLower) {
            text[start] = rules.Upper(text[start]);
            for (std::size_t i = start + 1; i < end; ++i)
                text[i] = rules.Lower(text[i]);
        }
        start = end;
    }
    return Utf8::Encode(text);
}

} // namespace pagelift
