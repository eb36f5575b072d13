// The sheet as one JSON object; the writer builds it into a string in one pass.
#include "report/formats/sheet_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "text/charset.h"

namespace {

void append_escape(std::string& out, unsigned code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code);
    out += escape;
}

template <typename Number>
void append_number(std::string& out, Number value) {
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value)) {
            out += "null";
            return;
        }
        // "-0" reads back as the integer 0 in many parsers, and the sign would be lost.
        if (value == 0 && std::signbit(value)) {
            out += "-0.0";
            return;
        }
    }
    char digits[32];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

// A text field of code page 437 bytes as a JSON string of the glyphs the screen shows.
void append_cp437_field(std::string& out, const char* field, std::size_t room) {
    out += '"';
    std::size_t length = field_text_length(field, room);
    for (std::size_t i = 0; i < length; ++i) {
        uint8_t byte = static_cast<uint8_t>(field[i]);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else {
            append_glyph(out, byte, Charset::Utf8);
        }
    }
    out += '"';
}

void append_amount_member(std::string& out, const char* key, double value) {
    out += key;
    append_number(out, value);
}

}  // namespace

void append_json_string(std::string& out, std::string_view utf8) {
    out += '"';
    while (!utf8.empty()) {
        Utf8Step step = next_utf8(utf8);
        if (step.kind != Utf8Step::Character) {
            // Each byte as the lone surrogate U+DC00 + byte, the form Python's
            // surrogateescape reads back to that byte, so no two names come out the same.
            for (std::size_t i = 0; i < step.length; ++i) {
                append_escape(out, 0xDC00u + static_cast<uint8_t>(utf8[i]));
            }
        } else if (step.code_point < 0x20 || step.code_point == 0x7F) {
            append_escape(out, static_cast<unsigned>(step.code_point));
        } else if (step.code_point == '"' || step.code_point == '\\') {
            out += '\\';
            out += static_cast<char>(step.code_point);
        } else {
            out.append(utf8.substr(0, step.length));
        }
        utf8.remove_prefix(step.length);
    }
    out += '"';
}

void append_sheet_json(std::string& out, const ExpenseSheet& sheet) {
    out += "{\"file\":";
    append_json_string(out, sheet.file_name);
    out += ",\"odometer_start\":";
    append_number(out, sheet.odometer_start);
    out += ",\"records\":[";
    for (std::size_t i = 0; i < sheet.records.size(); ++i) {
        const ExpenseRecord& r = sheet.records[i];
        out += i == 0 ? "\n {\"number\":" : ",\n {\"number\":";
        append_number(out, r.number);
        out += ",\"date\":";
        append_cp437_field(out, r.date, DATE_SIZE - 1);
        out += ",\"description\":";
        append_cp437_field(out, r.description, DESCRIPTION_SIZE - 1);
        append_amount_member(out, ",\"total\":", r.total);
        append_amount_member(out, ",\"other\":", r.other);
        append_amount_member(out, ",\"tax_gst\":", r.tax_gst);
        append_amount_member(out, ",\"pst\":", r.pst);
        out += '}';
    }
    out += "]}";
}
