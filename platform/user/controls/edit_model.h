// The text of an edit control without the window: the buffer, the selection,
// the line layout (word wrap for multi-line controls) and the editing
// operations. Widths come from a measuring function, so the layout follows
// the control's font.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qel::controls {

class EditModel {
public:
    // Pixel width of len characters as displayed.
    using MeasureFn = std::function<int(const char* s, int len)>;

    struct Line {
        int start = 0;  // first character
        int end = 0;    // one past the last shown character (before any break)
        int next = 0;   // first character of the next line
    };

    EditModel(bool multiLine, MeasureFn measure);

    // ---- Text ----
    void SetText(const std::string& text);  // selection to the start, modify flag cleared
    // The text; with soft breaks on, every place the layout wrapped reads "\r\r\n".
    std::string Text() const;
    const std::string& Buffer() const { return text_; }
    int Length() const { return static_cast<int>(text_.size()); }

    // Soft line breaks: on makes Text() show them; off also removes every
    // "\r\r\n" already in the buffer.
    void SetSoftBreaks(bool on);
    bool SoftBreaks() const { return softBreaks_; }

    // ---- Limits and filters ----
    void SetLimit(int limit) { limit_ = limit; }
    int Limit() const { return limit_; }
    void SetCaseFold(int fold) { caseFold_ = fold; }  // 0 none, 1 upper, 2 lower
    // Single-line without automatic scrolling: the text may not grow wider than this.
    void SetFitWidth(int width) { fitWidth_ = width; }
    // Multi-line without automatic scrolling: at most this many lines.
    void SetMaxLines(int lines) { maxLines_ = lines; }

    // ---- Selection: anchor and caret; Sel* are ordered ----
    void SetSel(int anchor, int caret);  // clamped; -1 for the end
    int Anchor() const { return anchor_; }
    int Caret() const { return caret_; }
    int SelStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    int SelEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    bool HasSel() const { return anchor_ != caret_; }
    std::string SelText() const;

    // ---- Editing. Each answers whether the text changed; *truncated tells
    // when the limit (or the fit) cut the inserted text. ----
    bool ReplaceSel(const std::string& s, bool* truncated = nullptr);
    bool TypeChar(char ch, bool* truncated = nullptr);  // printable, '\r' (new line in multi-line)
    bool Backspace();
    bool DeleteForward();
    bool CanUndo() const { return hasUndo_; }
    bool Undo();
    bool Modified() const { return modified_; }
    void SetModified(bool m) { modified_ = m; }

    // ---- Caret movement (extend keeps the anchor) ----
    void MoveLeft(bool extend, bool word);
    void MoveRight(bool extend, bool word);
    void MoveUp(bool extend, int lines = 1);
    void MoveDown(bool extend, int lines = 1);
    void MoveHome(bool extend, bool wholeText);
    void MoveEnd(bool extend, bool wholeText);
    void SelectWordAt(int pos);

    // ---- Layout ----
    void SetWrapWidth(int width);  // multi-line word wrap; 0 or less: no wrapping
    const std::vector<Line>& Lines() const { return lines_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    int LineFromChar(int pos) const;
    int LineIndex(int line) const;   // -1 for a line that does not exist
    int LineLength(int line) const;
    std::string LineText(int line) const;
    // Pixel x of a character in its line, and the character nearest to x.
    int XOfChar(int pos) const;
    int CharFromX(int line, int x) const;

    // The character shown for each one of the text (the mask for passwords).
    void SetMask(char mask) { mask_ = mask; }
    char Mask() const { return mask_; }
    std::string Display(int start, int end) const;

private:
    void Relayout();
    bool Apply(int from, int to, const std::string& insert, bool* truncated);
    int Width(int start, int end) const;
    int WordLeft(int pos) const;
    int WordRight(int pos) const;

    bool multi_;
    MeasureFn measure_;
    std::string text_;
    std::vector<Line> lines_;
    int anchor_ = 0, caret_ = 0;
    int limit_ = 0;  // 0: the default limit
    int caseFold_ = 0;
    int fitWidth_ = 0;
    int maxLines_ = 0;
    int wrapWidth_ = 0;
    int goalX_ = -1;  // remembered x for vertical moves
    bool softBreaks_ = false;
    bool modified_ = false;
    char mask_ = 0;
    bool hasUndo_ = false;
    std::string undoText_;
    int undoAnchor_ = 0, undoCaret_ = 0;
};

}  // namespace qel::controls
