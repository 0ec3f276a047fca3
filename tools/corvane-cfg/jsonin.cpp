/*
 * Parses the JSON text of a menu into a tree while following the way to the current value, so that
 * an error can name its place. ReadMenuJson loads the file under a size limit and passes the text
 * to ParseMenuJson, which runs nlohmann's SAX parser over PlacedSax. That handler forwards the
 * events to the library's tree builder and keeps one frame per open object or array. Bad syntax or
 * too deep nesting stops the parse, and the caller then gets an empty tree and the recorded error.
 */
#include "tools/corvane-cfg/jsonin.h"

#include <vector>

#include "tools/corvane-cfg/hostread.h"

namespace cfgtool {

namespace {

// The DOM parser's events passed on, with the place of each value kept (so
// that an error can name it) and the nesting bounded before the tree gets
// deep.
class PlacedSax {
public:
    // false tells the tree builder not to throw on errors; failures are reported through return
    // values and the error field.
    explicit PlacedSax(Json& out) : dom_(out, false) {}

    bool null() { return Value() && dom_.null(); }
    bool boolean(bool v) { return Value() && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return Value() && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return Value() && dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return Value() && dom_.string(v); }
    bool binary(Json::binary_t& v) { return Value() && dom_.binary(v); }
    // Value has to come before Open: it counts this object in the array around it, and after Open
    // the innermost frame would be the new one.
    bool start_object(std::size_t n) { return Value() && Open(false) && dom_.start_object(n); }
    bool end_object() {
        frames_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return Value() && Open(true) && dom_.start_array(n); }
    bool end_array() {
        frames_.pop_back();
        return dom_.end_array();
    }
    bool key(Json::string_t& k) {
        frames_.back().key = k;
        return dom_.key(k);
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // The value that failed has not been counted in its array yet.
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        error = Place() + ": not valid JSON: " + e.what();
        return false;
    }

    std::string error;

private:
    struct Frame {
        bool array = false;
        // Starts at -1 so that the first element, counted by Value, gets index 0.
        long index = -1;
        std::string key;
    };

    // Counts a value in its array; inside an object the key already names it. The result is always
    // true so that the events can chain it with &&.
    bool Value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }
    bool Open(bool array) {
        // Tested before the push, so 616 levels may be open and the 617th is refused. Returning
        // false makes the parser stop.
        if (static_cast<int>(frames_.size()) >= kMaxJsonDepth) {
            error = Place() + ": nested more than " + std::to_string(kMaxJsonDepth) +
                    " levels deep (a menu's folders lie at most 200 levels deep)";
            return false;
        }
        frames_.push_back({array, -1, {}});
        return true;
    }
    std::string Place() const {
        std::string p;
        // Frames with key "menu", key "items", index 2 and key "reserved" give
        // "menu.items[2].reserved".
        for (const Frame& f : frames_) {
            if (f.array) {
                if (f.index >= 0) p += "[" + std::to_string(f.index) + "]";
            } else if (!f.key.empty()) {
                p += (p.empty() ? "" : ".") + f.key;
            }
        }
        return p.empty() ? "(top)" : ShortPlace(p);
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::vector<Frame> frames_;
};

}  // namespace

std::string ShortPlace(const std::string& place) {
    constexpr std::size_t kShown = 60;
    // Up to 180 bytes stay whole; anything longer becomes 60 + 3 + 60 = 123 bytes.
    if (place.size() <= 3 * kShown) return place;
    return place.substr(0, kShown) + "..." + place.substr(place.size() - kShown);
}

bool ParseMenuJson(const std::string& text, Json& out, std::string& error) {
    out = Json();
    PlacedSax sax(out);
    if (Json::sax_parse(text, &sax) && sax.error.empty()) return true;
    error = sax.error.empty() ? "(top): not valid JSON" : sax.error;
    // Drops the part of the tree built before the failure.
    out = Json();
    return false;
}

bool ReadMenuJson(const std::string& path, Json& out, std::string& error) {
    std::string text;
    if (!ReadHostFile(path, kMaxJsonBytes, true, text, error)) return false;
    if (ParseMenuJson(text, out, error)) return true;
    error = path + ": " + error;
    return false;
}

}  // namespace cfgtool
