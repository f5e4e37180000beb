/*
 * Stores entries oldest first and shows them newest first. Push adds an entry unmeasured, Layout
 * measures the new ones and extends the running sum of heights in tops_, and Draw searches that
 * sum for the entries in view. Measuring and drawing both split text with ForEachLine, so their
 * line counts agree. After a Push or Clear, Layout must run before Draw, with the same font, style
 * and width.
 */
#include "src/diagnostics/LogColumn.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace pagelift {

namespace {

// Calls line(begin, end) for each line that `text` takes at this size:
// each "\n" starts a line, and with a wrap width a paragraph breaks between
// words (inside a word that is wider than the line).
template <class Line>
void ForEachLine(ImFont* font, float size, float wrapWidth, std::string_view text, Line&& line)
{
    // The word wrap call takes a scale instead of a size: a size of 32 with a font built at 16
    // gives 2.
    const float scale = size / font->FontSize;
    const char* paragraph = text.data();
    const char* const end = text.data() + text.size();
    while (true) {
        const void* found = std::memchr(paragraph, '\n', std::size_t(end - paragraph));
        const char* paragraphEnd = found ? static_cast<const char*>(found) : end;
        // An empty paragraph is reported as one empty line; the wrapping loop would report none,
        // and blank lines would lose their height.
        if (wrapWidth <= 0.0f || paragraph == paragraphEnd) {
            line(paragraph, paragraphEnd);
        } else {
            for (const char* start = paragraph; start < paragraphEnd;) {
                const char* cut = font->CalcWordWrapPositionA(scale, start, paragraphEnd, wrapWidth);
                // Not even one character fits. One whole UTF-8 character is taken anyway, or the
                // loop would never advance.
                if (cut == start) {
                    unsigned int ignored = 0;
                    cut += std::max(1, ImTextCharFromUtf8(&ignored, start, paragraphEnd));
                }
                line(start, cut);
                start = cut;
                // Blanks at a break are skipped, so the next line starts with a word.
                while (start < paragraphEnd && (*start == ' ' || *start == '\t'))
                    ++start;
            }
        }
        // Text that ends in a line feed has yielded one last empty line by now: "a\n" makes two
        // lines.
        if (paragraphEnd == end)
            return;
        paragraph = paragraphEnd + 1;
    }
}

float AlignedX(LogColumn::Alignment alignment, float width, float lineWidth)
{
    // A line wider than the column starts at the left edge. In a width of 470, a line of 100
    // starts at 185 when centred and at 370 when right-aligned.
    const float room = std::max(0.0f, width - lineWidth);
    switch (alignment) {
    case LogColumn::Alignment::UpperCenter: return room * 0.5f;
    case LogColumn::Alignment::UpperRight: return room;
    case LogColumn::Alignment::UpperLeft: break;
    }
    return 0.0f;
}

} // namespace

void LogColumn::Push(std::string_view entry)
{
    Entry added;
    added.text.reserve(entry.size() + Separator.size());
    added.text.append(entry).append(Separator);
    entries_.push_back(std::move(added));
    if (entries_.size() <= MaxEntries)
        return;
    entries_.pop_front();
    ++dropped_;
    // tops_ must hold one value more than the measured entries, so its front goes only if the
    // oldest entry was measured. The rest are not shifted, since only differences count: {0, 32,
    // 80} becomes {32, 80}, a height of 48.
    if (measured_ > 0) {
        tops_.pop_front();
        --measured_;
    }
}

void LogColumn::Clear()
{
    entries_.clear();
    tops_ = { 0.0 };
    measured_ = 0;
    widest_ = 0.0f;
    dropped_ = 0;
}

std::string LogColumn::DroppedNote() const
{
    if (dropped_ == 0)
        return {};
    // Built with += : g++ 12 at -O3 falsely reports -Wrestrict on "literal" + std::string&&.
    std::string note = "\n";
    note += std::to_string(dropped_);
    note += " older entries were dropped";
    return note;
}

std::string LogColumn::ShownText() const
{
    std::string text;
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
        text += entry->text;
    return text + DroppedNote();
}

// The height is the line count times the font size. An entry from the console has a blank line,
// its text, a blank line and the dashes, so at size 16 it is 64 high if nothing wraps.
void LogColumn::Measure(ImFont* font, const Style& style, float width, Entry& entry) const
{
    int lines = 0;
    float widest = 0.0f;
    ForEachLine(font, style.fontSize, width, entry.text, [&](const char* begin, const char* end) {
        ++lines;
        widest = std::max(widest, font->CalcTextSizeA(style.fontSize, FLT_MAX, 0.0f, begin, end).x);
    });
    entry.height = float(lines) * style.fontSize;
    entry.width = widest;
}

// Two lines, because the note starts with a line feed and so has a blank line above its text; the
// two must change together.
float LogColumn::NoteHeight(const Style& style) const
{
    return dropped_ ? 2.0f * style.fontSize : 0.0f;
}

double LogColumn::Layout(ImFont* font, const Style& style, float width)
{
    // Without wrapping the width counts as 0, so a resized column does not cause a new
    // measurement.
    const float wrapWidth = style.wordWrap ? width : 0.0f;
    // A new size or wrap width makes every stored height wrong, so all entries are measured again.
    // Alignment and colour do not affect heights.
    if (style.fontSize != layoutSize_ || wrapWidth != layoutWidth_) {
        layoutSize_ = style.fontSize;
        layoutWidth_ = wrapWidth;
        tops_ = { 0.0 };
        measured_ = 0;
        widest_ = 0.0f;
    }
    for (; measured_ < entries_.size(); ++measured_) {
        Entry& entry = entries_[measured_];
        Measure(font, style, wrapWidth, entry);
        tops_.push_back(tops_.back() + entry.height);
        widest_ = std::max(widest_, entry.width);
    }
    // The front is subtracted because it is no longer 0 once measured entries have been dropped.
    return tops_.back() - tops_.front() + NoteHeight(style);
}

void LogColumn::Draw(ImFont* font, const Style& style, float width) const
{
    const float wrapWidth = style.wordWrap ? width : 0.0f;
    const double scroll = ImGui::GetScrollY();
    const double view = ImGui::GetWindowHeight();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const double bottom = tops_.back();
    // Entry i (oldest first) spans bottom - tops_[i + 1] to bottom - tops_[i]
    // from the column's top: newest on top.
    const auto first = std::upper_bound(tops_.begin(), tops_.end(), bottom - (scroll + view));
    const auto last = std::lower_bound(tops_.begin(), tops_.end(), bottom - scroll);
    // For tops {0, 64, 128, 192}, scroll 0 and a view of 100, the first bound looks for a value
    // above 92 and finds index 2, so drawing starts at entry 1. The second bound finds index 3, so
    // it ends with entry 2, the newest.
    const std::size_t oldest = first == tops_.begin() ? 0 : std::size_t(first - tops_.begin()) - 1;
    // Capped because tops_ has one value more than there are entries to draw.
    const std::size_t newest = std::min<std::size_t>(measured_, std::size_t(last - tops_.begin()));
    for (std::size_t i = oldest; i < newest; ++i) {
        float y = float(origin.y + (bottom - tops_[i + 1]));
        ForEachLine(font, style.fontSize, wrapWidth, entries_[i].text, [&](const char* begin, const char* end) {
            const float lineWidth = font->CalcTextSizeA(style.fontSize, FLT_MAX, 0.0f, begin, end).x;
            const float x = origin.x + AlignedX(style.alignment, width, lineWidth);
            drawList->AddText(font, style.fontSize, ImVec2(x, y), style.colour, begin, end);
            y += style.fontSize;
        });
    }
    const double measured = bottom - tops_.front();
    if (dropped_) {
        const std::string note = DroppedNote();
        drawList->AddText(font, style.fontSize, ImVec2(origin.x, float(origin.y + measured)), style.colour,
            note.data(), note.data() + note.size());
    }
    // Text added to the draw list takes up no layout space, so this item gives the window its
    // scroll range. Without wrapping it is as wide as the widest line measured.
    ImGui::Dummy(ImVec2(style.wordWrap ? width : std::max(width, widest_), float(measured + NoteHeight(style))));
}

} // namespace pagelift
