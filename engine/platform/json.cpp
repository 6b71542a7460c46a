#include "engine/platform/json.h"

#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

namespace {

// The deepest nesting of arrays and objects in the text, counted outside strings in one pass:
// the parser's own per-event callback would make every closing container rescan its parent,
// which is quadratic in the length of a long list.
bool NestsDeeperThan(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return false;
}

// Builds an ordered document from the parser's events. The library's own builder finds each
// member's key by walking the object it is filling, which makes a large object quadratic to
// read (a remote-config cache of 100,000 entries took minutes); here a large object keeps an
// index of its keys. A repeated key keeps its first place and takes the last value, as the
// library's ordered objects do.
class OrderedBuilder {
public:
    explicit OrderedBuilder(Json& root) : root_(root) {}

    bool null() { return Add(Json(nullptr)); }
    bool boolean(bool value) { return Add(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Add(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Add(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        return Add(Json(value));
    }
    bool string(Json::string_t& value) { return Add(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return Add(Json(Json::binary(std::move(value)))); }

    bool start_object(std::size_t) {
        Json* opened = Place(Json::object());
        open_.push_back({opened, nullptr});
        return true;
    }
    bool key(Json::string_t& name) {
        Open& top = open_.back();
        // The object's members as the vector they are stored in: the object's own [] finds by key.
        Json::object_t::Container& members = top.container->get_ref<Json::object_t&>();
        if (!top.index && members.size() >= kIndexFrom) {
            top.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < members.size(); ++i)
                top.index->emplace(members[i].first, i);
        }
        std::size_t at = members.size();
        if (top.index) {
            if (const auto found = top.index->find(name); found != top.index->end())
                at = found->second;
        } else {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == name) {
                    at = i;
                    break;
                }
            }
        }
        if (at == members.size()) {
            if (top.index) top.index->emplace(name, at);
            members.emplace_back(std::move(name), Json());
        }
        slot_ = &members[at].second;
        return true;
    }
    bool end_object() {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        Json* opened = Place(Json::array());
        open_.push_back({opened, nullptr});
        return true;
    }
    bool end_array() {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        throw error;
    }

private:
    static constexpr std::size_t kIndexFrom = 16;
    struct Open {
        Json* container;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };

    bool Add(Json value) {
        Place(std::move(value));
        return true;
    }
    Json* Place(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json* container = open_.back().container;
        if (container->is_array()) {
            auto& items = container->get_ref<Json::array_t&>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }

    Json& root_;
    std::vector<Open> open_;
    Json* slot_ = nullptr;
};

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error, int maxDepth) {
    if (NestsDeeperThan(text, maxDepth)) {
        if (error) *error = "nesting deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    try {
        Json result;
        OrderedBuilder builder(result);
        Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                        /*strict=*/true, /*ignore_comments=*/false);
        if (error) error->clear();
        return result;
    } catch (const std::exception& e) {
        if (error) {
            try {
                *error = std::string(e.what());
            } catch (...) {
            }
        }
    } catch (...) {
        if (error) error->clear();
    }
    return std::nullopt;
}

std::string DumpJson(const Json& value) {
    try {
        return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (...) {
        return "null";
    }
}

std::string JsonErrorPosition(const std::string& parseError) {
    const auto at = parseError.find("line ");
    if (at == std::string::npos) return "at an unknown position";
    const auto end = parseError.find(':', at);
    return "at " + parseError.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace eng
