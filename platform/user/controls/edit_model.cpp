// Edit control text: buffer, selection, layout and editing.
#include "platform/user/controls/edit_model.h"

#include <algorithm>
#include <cctype>

#include "platform/user/controls/controls.h"

namespace qel::controls {
namespace {

// Keeps the text as one string with an anchor and a caret, and derives a table of lines from it.
// Insertions and deletions by the user pass through Apply, which filters the input, enforces the
// limits, saves the undo state and calls Relayout. Caret moves and hit tests read the line table,
// so it has to be rebuilt after each change of the text, mask-independent of who made it. A line
// break counts as one unit when moving or deleting by character. Horizontal positions come from
// the measure callback, applied to the text as displayed.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Length of a line break starting at i: "\r\r\n" (a soft break kept in the
// buffer), "\r\n" or "\n"; 0 when there is none.
int BreakAt(const std::string& t, int i) {
    int n = static_cast<int>(t.size());
    if (i >= n) return 0;
    if (t[i] == '\r') {
        if (i + 2 < n && t[i + 1] == '\r' && t[i + 2] == '\n') return 3;
        if (i + 1 < n && t[i + 1] == '\n') return 2;
        return 0;
    }
    return t[i] == '\n' ? 1 : 0;
}

}  // namespace

EditModel::EditModel(bool multiLine, EditModel::MeasureFn measure)
    : multi_(multiLine), measure_(std::move(measure)) {
    Relayout();
}

// Replaces everything without going through Apply: the caret returns to 0, the modified flag is
// cleared and the undo state is dropped. A single line keeps only what comes before the first line
// break.
void EditModel::SetText(const std::string& text) {
    text_.clear();
    bool truncated = false;
    anchor_ = caret_ = 0;
    // The text as given, but through the same filters as typing: one line
    // for a single-line control, and never beyond the limit.
    std::string t = text;
    if (!multi_) {
        auto cut = t.find_first_of("\r\n");
        if (cut != std::string::npos) t.resize(cut);
    }
    int limit = limit_ > 0 ? limit_ : EDIT_DEFAULT_LIMIT;
    if (static_cast<int>(t.size()) > limit) t.resize(limit);
    (void)truncated;
    text_ = t;
    if (caseFold_) {
        for (char& c : text_)
            c = static_cast<char>(caseFold_ == 1 ? std::toupper(static_cast<unsigned char>(c))
                                                 : std::tolower(static_cast<unsigned char>(c)));
    }
    anchor_ = caret_ = 0;
    modified_ = false;
    hasUndo_ = false;
    goalX_ = -1;
    Relayout();
}

// Adds "\r\r\n" after each wrapped line only in the returned copy; text_ stays as it is. With a
// wrap after "hello ", the text "hello world" is returned as "hello \r\r\nworld".
std::string EditModel::Text() const {
    if (!softBreaks_ || !multi_) return text_;
    std::string out;
    out.reserve(text_.size() + lines_.size() * 3);
    int pos = 0;
    for (const Line& l : lines_) {
        // A line that ends at a real break has next beyond end, so equal values mark a wrap. The
        // last line is left out, as nothing follows it.
        bool wrapped = l.end == l.next && l.next < Length() && &l != &lines_.back();
        out.append(text_, pos, l.next - pos);
        pos = l.next;
        if (wrapped) out += "\r\r\n";
    }
    out.append(text_, pos, std::string::npos);
    return out;
}

void EditModel::SetSoftBreaks(bool on) {
    softBreaks_ = on;
    // Switching on needs no change to the buffer, because Text() adds the breaks when asked.
    if (on || !multi_) return;
    // Taking the soft breaks out moves characters: keep the caret on the same text.
    auto adjust = [&](int p, int at) { return p > at ? std::max(at, p - 3) : p; };
    // The search resumes at the same index, since the text after the erased break has moved there.
    // In "ab\r\r\ncd" a caret at 6 moves to 3, and one inside the break at 3 moves to 2.
    for (size_t i = text_.find("\r\r\n"); i != std::string::npos; i = text_.find("\r\r\n", i)) {
        text_.erase(i, 3);
        anchor_ = adjust(anchor_, static_cast<int>(i));
        caret_ = adjust(caret_, static_cast<int>(i));
    }
    Relayout();
}

void EditModel::SetSel(int anchor, int caret) {
    // Out of range positions, negative ones included, go to the end of the text rather than to the
    // nearest edge.
    auto clamp = [&](int p) { return (p < 0 || p > Length()) ? Length() : p; };
    anchor_ = clamp(anchor);
    caret_ = clamp(caret);
    goalX_ = -1;
}

std::string EditModel::SelText() const { return text_.substr(SelStart(), SelEnd() - SelStart()); }

// Replaces the characters from from up to to with the filtered input and leaves the caret behind
// it. Input that is too long is shortened, not refused, and truncated reports that. The answer is
// false only when nothing is inserted and nothing removed; the undo state is then kept.
bool EditModel::Apply(int from, int to, const std::string& insertIn, bool* truncated) {
    std::string ins;
    ins.reserve(insertIn.size());
    if (!multi_) {
        ins = insertIn.substr(0, insertIn.find_first_of("\r\n"));
    } else {
        // A bare line feed becomes the control's CR LF.
        for (size_t i = 0; i < insertIn.size(); ++i) {
            char c = insertIn[i];
            if (c == '\n' && (i == 0 || insertIn[i - 1] != '\r')) ins += '\r';
            ins += c;
        }
    }
    if (caseFold_) {
        for (char& c : ins)
            c = static_cast<char>(caseFold_ == 1 ? std::toupper(static_cast<unsigned char>(c))
                                                 : std::tolower(static_cast<unsigned char>(c)));
    }
    bool cut = false;
    int limit = limit_ > 0 ? limit_ : EDIT_DEFAULT_LIMIT;
    // The length left once the replaced range is gone. With a limit of 10, a text of 8 and 2
    // characters selected, rest is 6, so 4 new characters fit.
    int rest = Length() - (to - from);
    if (rest + static_cast<int>(ins.size()) > limit) {
        int keep = std::max(0, limit - rest);
        ins.resize(keep);
        if (!ins.empty() && ins.back() == '\r') ins.pop_back();  // never half a line break
        cut = true;
    }
    // Tests the whole resulting text, not just the insertion. A single line is measured with its
    // mask, as that is what is drawn; a multi-line text is laid out in a temporary model to count
    // its lines.
    auto fits = [&](const std::string& candidate) {
        if (!multi_ && fitWidth_ > 0) {
            std::string whole = text_.substr(0, from) + candidate + text_.substr(to);
            std::string shown = mask_ ? std::string(whole.size(), mask_) : whole;
            return measure_(shown.data(), static_cast<int>(shown.size())) <= fitWidth_;
        }
        if (multi_ && maxLines_ > 0) {
            EditModel probe(true, measure_);
            probe.wrapWidth_ = wrapWidth_;
            probe.text_ = text_.substr(0, from) + candidate + text_.substr(to);
            probe.Relayout();
            return probe.LineCount() <= maxLines_;
        }
        return true;
    };
    // Drops characters from the end until the rest fits, taking both halves of a CR LF together. A
    // pure deletion has nothing to insert and skips the test, so text can be removed even when it
    // is over a limit.
    while (!ins.empty() && !fits(ins)) {
        ins.pop_back();
        if (!ins.empty() && ins.back() == '\r') ins.pop_back();
        cut = true;
    }
    if (truncated) *truncated = cut;
    if (ins.empty() && from == to) return false;
    // Saved before the replacement and only once a change is certain. There is one level of undo,
    // so each edit overwrites the last.
    undoText_ = text_;
    undoAnchor_ = anchor_;
    undoCaret_ = caret_;
    hasUndo_ = true;
    text_.replace(from, to - from, ins);
    anchor_ = caret_ = from + static_cast<int>(ins.size());
    modified_ = true;
    goalX_ = -1;
    Relayout();
    return true;
}

bool EditModel::ReplaceSel(const std::string& s, bool* truncated) {
    return Apply(SelStart(), SelEnd(), s, truncated);
}

// Either return character becomes a full CR LF. Other control characters are refused, except a tab
// in a multi-line text.
bool EditModel::TypeChar(char ch, bool* truncated) {
    if (truncated) *truncated = false;
    if (ch == '\r' || ch == '\n') {
        if (!multi_) return false;
        return Apply(SelStart(), SelEnd(), "\r\n", truncated);
    }
    if (ch == '\t' && !multi_) return false;
    if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') return false;
    return Apply(SelStart(), SelEnd(), std::string(1, ch), truncated);
}

bool EditModel::Backspace() {
    if (HasSel()) return Apply(SelStart(), SelEnd(), "", nullptr);
    if (caret_ == 0) return false;
    int from = caret_ - 1;
    // The longer break is tried first, since "\r\r\n" also ends in "\r\n" and would otherwise
    // leave a stray "\r". A lone "\n" is covered by the single character default.
    for (int len : {3, 2}) {
        if (caret_ - len >= 0 && BreakAt(text_, caret_ - len) == len) {
            from = caret_ - len;
            break;
        }
    }
    return Apply(from, caret_, "", nullptr);
}

bool EditModel::DeleteForward() {
    if (HasSel()) return Apply(SelStart(), SelEnd(), "", nullptr);
    if (caret_ >= Length()) return false;
    int len = std::max(1, BreakAt(text_, caret_));
    return Apply(caret_, caret_ + len, "", nullptr);
}

// Swaps the current and saved states rather than discarding one, so a second undo brings the edit
// back.
bool EditModel::Undo() {
    if (!hasUndo_) return false;
    std::swap(text_, undoText_);
    int a = undoAnchor_, c = undoCaret_;
    undoAnchor_ = anchor_;
    undoCaret_ = caret_;
    anchor_ = std::min(a, Length());
    caret_ = std::min(c, Length());
    modified_ = true;
    Relayout();
    return true;
}

// Skips blanks and breaks first and then the word before them: in "foo bar", position 7 goes to 4,
// and 4 goes to 0.
int EditModel::WordLeft(int pos) const {
    while (pos > 0 && (IsSpace(text_[pos - 1]) || text_[pos - 1] == '\r' || text_[pos - 1] == '\n')) --pos;
    while (pos > 0 && !IsSpace(text_[pos - 1]) && text_[pos - 1] != '\n' && text_[pos - 1] != '\r') --pos;
    return pos;
}

// Goes to the start of the next word, past the blanks and breaks in between: in "foo bar", 0 goes
// to 4.
int EditModel::WordRight(int pos) const {
    int n = Length();
    while (pos < n && !IsSpace(text_[pos]) && !BreakAt(text_, pos)) ++pos;
    while (pos < n && (IsSpace(text_[pos]) || BreakAt(text_, pos))) pos += std::max(1, BreakAt(text_, pos));
    return pos;
}

void EditModel::MoveLeft(bool extend, bool word) {
    // A plain move with a selection only collapses it to its left edge, without a further step.
    if (!extend && HasSel() && !word) {
        caret_ = anchor_ = SelStart();
    } else if (word) {
        caret_ = WordLeft(caret_);
    } else if (caret_ > 0) {
        int step = 1;
        for (int len : {3, 2})
            if (caret_ - len >= 0 && BreakAt(text_, caret_ - len) == len) { step = len; break; }
        caret_ -= step;
    }
    if (!extend) anchor_ = caret_;
    goalX_ = -1;
}

void EditModel::MoveRight(bool extend, bool word) {
    if (!extend && HasSel() && !word) {
        caret_ = anchor_ = SelEnd();
    } else if (word) {
        caret_ = WordRight(caret_);
    } else if (caret_ < Length()) {
        caret_ += std::max(1, BreakAt(text_, caret_));
    }
    if (!extend) anchor_ = caret_;
    goalX_ = -1;
}

// goalX_ remembers the x where a run of vertical moves began, so passing through a short line does
// not lose the column. Other caret moves reset it to -1. Going above the first line puts the caret
// at 0.
void EditModel::MoveUp(bool extend, int lines) {
    if (!multi_) return MoveLeft(extend, false);
    int line = LineFromChar(caret_);
    if (goalX_ < 0) goalX_ = XOfChar(caret_);
    int gx = goalX_;
    caret_ = line - lines < 0 ? 0 : CharFromX(line - lines, gx);
    if (line - lines < 0 && line == 0) caret_ = lines_[0].start;
    if (!extend) anchor_ = caret_;
    goalX_ = gx;
}

void EditModel::MoveDown(bool extend, int lines) {
    if (!multi_) return MoveRight(extend, false);
    int line = LineFromChar(caret_);
    if (goalX_ < 0) goalX_ = XOfChar(caret_);
    int gx = goalX_;
    // A move past the end stops on the last line, still at the remembered x.
    int target = std::min(LineCount() - 1, line + lines);
    caret_ = CharFromX(target, gx);
    if (!extend) anchor_ = caret_;
    goalX_ = gx;
}

void EditModel::MoveHome(bool extend, bool wholeText) {
    caret_ = wholeText ? 0 : lines_[LineFromChar(caret_)].start;
    if (!extend) anchor_ = caret_;
    goalX_ = -1;
}

void EditModel::MoveEnd(bool extend, bool wholeText) {
    caret_ = wholeText ? Length() : lines_[LineFromChar(caret_)].end;
    if (!extend) anchor_ = caret_;
    goalX_ = -1;
}

// Selects the word around pos, or the run of blanks if pos is on one. On a line break or at the
// end of the text the selection is empty.
void EditModel::SelectWordAt(int pos) {
    pos = std::clamp(pos, 0, Length());
    int s = pos, e = pos;
    auto inWord = [&](int i) { return !IsSpace(text_[i]) && text_[i] != '\r' && text_[i] != '\n'; };
    if (pos < Length() && inWord(pos)) {
        while (s > 0 && inWord(s - 1)) --s;
        while (e < Length() && inWord(e)) ++e;
    } else if (pos < Length() && IsSpace(text_[pos])) {
        while (s > 0 && IsSpace(text_[s - 1])) --s;
        while (e < Length() && IsSpace(text_[e])) ++e;
    }
    anchor_ = s;
    caret_ = e;
    goalX_ = -1;
}

void EditModel::SetWrapWidth(int width) {
    wrapWidth_ = width;
    Relayout();
}

int EditModel::Width(int start, int end) const {
    if (end <= start) return 0;
    std::string s = Display(start, end);
    return measure_(s.data(), static_cast<int>(s.size()));
}

std::string EditModel::Display(int start, int end) const {
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, start, Length());
    if (mask_) return std::string(end - start, mask_);
    return text_.substr(start, end - start);
}

// Each entry holds start, end of the visible text, and next, where the following line begins.
// There is always at least one line, which the other methods rely on when they index lines_. A
// text that ends in a break gets an empty last line: "a\r\n" gives {0,1,3} and {3,3,3}.
void EditModel::Relayout() {
    lines_.clear();
    int n = Length();
    if (!multi_) {
        lines_.push_back({0, n, n});
        return;
    }
    int s = 0;
    while (true) {
        // One paragraph: up to the next line break or the end of the text.
        int e = s;
        while (e < n && !BreakAt(text_, e)) ++e;
        int brk = BreakAt(text_, e);
        int after = e + brk;
        int pos = s;
        if (wrapWidth_ > 0) {
            while (pos < e) {
                // Grows the line one character at a time while it fits. With 8 pixel characters
                // and a width of 56, "hello world" fits 7; the search back for a blank then breaks
                // after "hello ", giving {0,6,6} and {6,11,11}.
                int fit = 0;
                while (pos + fit < e && Width(pos, pos + fit + 1) <= wrapWidth_) ++fit;
                if (pos + fit >= e) break;
                int k;
                if (IsSpace(text_[pos + fit])) {
                    k = pos + fit;
                    while (k < e && IsSpace(text_[k])) ++k;  // trailing blanks hang in the margin
                    if (k >= e) break;
                } else {
                    int j = pos + fit - 1;
                    while (j >= pos && !IsSpace(text_[j])) --j;
                    // A word too long for the line is split where it stops fitting. Taking at
                    // least one character guarantees progress even if the width is smaller than a
                    // single character.
                    k = j >= pos ? j + 1 : pos + std::max(fit, 1);
                }
                lines_.push_back({pos, k, k});
                pos = k;
            }
        }
        lines_.push_back({pos, e, after});
        if (!brk) break;
        s = after;
    }
}

// Binary search for the last line starting at or before pos. The middle is rounded up because lo =
// mid would otherwise never advance when two lines remain. A position where a line wraps belongs
// to the lower line.
int EditModel::LineFromChar(int pos) const {
    pos = std::clamp(pos, 0, Length());
    int lo = 0, hi = LineCount() - 1;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if (lines_[mid].start <= pos) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

int EditModel::LineIndex(int line) const {
    if (line < 0 || line >= LineCount()) return -1;
    return lines_[line].start;
}

int EditModel::LineLength(int line) const {
    if (line < 0 || line >= LineCount()) return 0;
    return lines_[line].end - lines_[line].start;
}

std::string EditModel::LineText(int line) const {
    if (line < 0 || line >= LineCount()) return {};
    return text_.substr(lines_[line].start, lines_[line].end - lines_[line].start);
}

int EditModel::XOfChar(int pos) const {
    const Line& l = lines_[LineFromChar(pos)];
    // Positions inside the line break count as the end of the visible text.
    return Width(l.start, std::min(pos, l.end));
}

int EditModel::CharFromX(int line, int x) const {
    line = std::clamp(line, 0, LineCount() - 1);
    const Line& l = lines_[line];
    int best = l.start, prevW = 0;
    for (int c = l.start + 1; c <= l.end; ++c) {
        int w = Width(l.start, c);
        // The nearer side of a character wins. With characters 8 pixels wide, x 3 gives the
        // position before the first one and x 4 the position after it. An x beyond the line gives
        // its end.
        if (x < (prevW + w + 1) / 2) return c - 1;
        best = c;
        prevW = w;
    }
    return best;
}

}  // namespace qel::controls
