// Writing the JSON form of a menu value by value: straight into text (the
// dump of a large menu never holds its whole tree), or into a tree for the
// readable dump.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/corvane-cfg/storeio.h"

namespace cfgtool {

class JsonSink {
public:
    virtual ~JsonSink() = default;
    virtual void BeginObject() = 0;
    virtual void EndObject() = 0;
    virtual void BeginArray() = 0;
    virtual void EndArray() = 0;
    // The key of the next value inside an object.
    virtual void Key(const char* key) = 0;
    virtual void String(const std::string& s) = 0;
    virtual void Unsigned(std::uint64_t v) = 0;
    virtual void Integer(std::int64_t v) = 0;
    virtual void Bool(bool b) = 0;

    void Field(const char* key, const std::string& s) { Key(key), String(s); }
    void Field(const char* key, const char* s) { Key(key), String(s); }
    void Field(const char* key, std::uint64_t v) { Key(key), Unsigned(v); }
    void Field(const char* key, bool b) { Key(key), Bool(b); }
};

// Text as nlohmann's dump(2) writes it: two spaces a level, UTF-8 as it is,
// into a file as it goes (the text of a large menu is never held whole).
class JsonTextSink final : public JsonSink {
public:
    explicit JsonTextSink(std::FILE* out) : file_(out) {}
    ~JsonTextSink() override { Flush(); }
    // Writes what is held; false when the file took not all of it.
    bool Flush();
    void BeginObject() override { Open('{'); }
    void EndObject() override { Close('}'); }
    void BeginArray() override { Open('['); }
    void EndArray() override { Close(']'); }
    void Key(const char* key) override;
    void String(const std::string& s) override;
    void Unsigned(std::uint64_t v) override;
    void Integer(std::int64_t v) override;
    void Bool(bool b) override;

private:
    void Element();  // what goes before a value
    void Quote(const std::string& s);
    void Open(char c);
    void Close(char c);
    void Indent(std::size_t level);

    std::FILE* file_;
    std::string out_;
    bool failed_ = false;
    std::vector<bool> empty_;  // per open level: nothing in it yet
    bool afterKey_ = false;
};

// A tree of Json values.
class JsonTreeSink final : public JsonSink {
public:
    void BeginObject() override { Open(Json::object()); }
    void EndObject() override { open_.pop_back(); }
    void BeginArray() override { Open(Json::array()); }
    void EndArray() override { open_.pop_back(); }
    void Key(const char* key) override { key_ = key; }
    void String(const std::string& s) override { *Slot() = s; }
    void Unsigned(std::uint64_t v) override { *Slot() = v; }
    void Integer(std::int64_t v) override { *Slot() = v; }
    void Bool(bool b) override { *Slot() = b; }
    Json Take() { return std::move(root_); }

private:
    Json* Slot();
    void Open(Json empty);

    Json root_;
    std::vector<Json*> open_;
    std::string key_;
};

}  // namespace cfgtool
