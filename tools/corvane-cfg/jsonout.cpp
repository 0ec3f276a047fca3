/*
 * Turns a sequence of begin, key, value and end calls into JSON, either as indented text written
 * to a file in blocks or as a tree in memory. The text sink runs Element ahead of keys and values,
 * which settles commas, line breaks and indentation from a stack of open levels. The tree sink
 * asks Slot where the next value belongs. Both need each begin matched by an end, and a key before
 * each value in an object.
 */
#include "tools/corvane-cfg/jsonout.h"

#include <cstdio>

namespace cfgtool {

namespace {
constexpr std::size_t kFlushBytes = 64 * 1024;
}  // namespace

void JsonTextSink::Indent(std::size_t level) { out_.append(2 * level, ' '); }

// A failure is remembered, so later calls report it too. The buffer is emptied even then, which
// keeps it from growing.
bool JsonTextSink::Flush() {
    if (!out_.empty() && std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size()) failed_ = true;
    out_.clear();
    return !failed_;
}

void JsonTextSink::Element() {
    if (out_.size() >= kFlushBytes) Flush();
    // The value after a key stays on the key's line; Key has already placed the comma and
    // indentation.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (empty_.empty()) return;
    out_ += empty_.back() ? "\n" : ",\n";
    empty_.back() = false;
    Indent(empty_.size());
}

void JsonTextSink::Key(const char* key) {
    Element();
    Quote(key);
    out_ += ": ";
    afterKey_ = true;
}

void JsonTextSink::Open(char c) {
    Element();
    out_.push_back(c);
    empty_.push_back(true);
}

void JsonTextSink::Close(char c) {
    const bool wasEmpty = empty_.back();
    empty_.pop_back();
    // An empty object or array closes on the same line, as "{}" or "[]".
    if (!wasEmpty) {
        out_.push_back('\n');
        Indent(empty_.size());
    }
    out_.push_back(c);
}

void JsonTextSink::String(const std::string& s) {
    Element();
    Quote(s);
}

void JsonTextSink::Quote(const std::string& s) {
    out_.push_back('"');
    std::size_t plain = 0;  // start of the run of characters that stand as they are
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and get escaped as
        // control characters.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out_.append(s, plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default: {
            char sz[8];
            std::snprintf(sz, sizeof sz, "\\u%04x", c);
            out_ += sz;
        }
        }
    }
    out_.append(s, plain, std::string::npos);
    out_.push_back('"');
}

void JsonTextSink::Unsigned(std::uint64_t v) {
    Element();
    out_ += std::to_string(v);
}

void JsonTextSink::Integer(std::int64_t v) {
    Element();
    out_ += std::to_string(v);
}

void JsonTextSink::Bool(bool b) {
    Element();
    out_ += b ? "true" : "false";
}

// The pointers in open_ stay valid because a container grows only while it is the innermost open
// one, so no open child can be moved.
Json* JsonTreeSink::Slot() {
    if (open_.empty()) return &root_;
    Json& top = *open_.back();
    if (top.is_array()) {
        top.push_back(nullptr);
        return &top.back();
    }
    return &top[key_];
}

void JsonTreeSink::Open(Json empty) {
    Json* slot = Slot();
    *slot = std::move(empty);
    open_.push_back(slot);
}

}  // namespace cfgtool
