#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

struct ImFont;

namespace pagelift {

// The console's collected log: entries newest first, each followed by a
// line of dashes, at most MaxEntries of them (the oldest go first, and a
// last line says how many went). Drawing touches only the entries in view:
// each entry's height is measured once for the current font size and wrap
// width, so a long log costs no more per frame than a short one.
class LogColumn {
public:
    static constexpr std::size_t MaxEntries = 5000;
    static constexpr std::string_view Separator = "\n---------------------------------------------------------";

    enum class Alignment { UpperLeft, UpperCenter, UpperRight };

    struct Style {
        float fontSize = 16.0f;
        bool wordWrap = true;
        Alignment alignment = Alignment::UpperLeft;
        unsigned colour = 0xFFFFFFFF;
    };

    void Push(std::string_view entry);
    void Clear();

    std::size_t Count() const { return entries_.size(); }
    std::size_t Dropped() const { return dropped_; }
    // The whole text as shown, top to bottom.
    std::string ShownText() const;
    std::string DroppedNote() const;

    // Measures what is not measured yet for this font, size and width (no
    // wrapping when the style does not wrap); returns the column's height.
    double Layout(ImFont* font, const Style& style, float width);
    // Draws the entries that the current ImGui window shows at its scroll
    // position, and reserves the column's whole size for scrolling.
    void Draw(ImFont* font, const Style& style, float width) const;

private:
    struct Entry {
        std::string text;
        float height = 0.0f;
        float width = 0.0f;
    };

    void Measure(ImFont* font, const Style& style, float width, Entry& entry) const;
    float NoteHeight(const Style& style) const;

    std::deque<Entry> entries_;
    // tops_[i] - tops_.front() is how far entry i (oldest first) lies below
    // the oldest's top; one more than the entries measured.
    std::deque<double> tops_ { 0.0 };
    std::size_t measured_ = 0;
    float widest_ = 0.0f;
    std::size_t dropped_ = 0;
    float layoutSize_ = -1.0f;
    float layoutWidth_ = -1.0f;
};

} // namespace pagelift
