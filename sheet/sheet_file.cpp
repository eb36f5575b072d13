// The data file's byte layout, field by field and low byte first, whatever the compiler's
// struct layout or the locale.
#include "sheet/sheet_file.h"

#include <sys/stat.h>

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "files/regular_file.h"
#include "text/number.h"

namespace {

using RecordBytes = std::array<unsigned char, RECORD_BYTES>;

// What is read behind the records: far more than any odometer text needs.
constexpr std::size_t ODOMETER_READ_MAX = 64 * 1024;
constexpr std::size_t FILE_READ_MAX = SHEET_ODOMETER_OFFSET + ODOMETER_READ_MAX;

void put_u64(unsigned char* out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint64_t get_u64(const unsigned char* in) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
    return v;
}

RecordBytes encode_record(const ExpenseRecord& r) {
    RecordBytes out{};
    auto number = static_cast<uint16_t>(r.number);
    out[0] = static_cast<unsigned char>(number & 0xff);
    out[1] = static_cast<unsigned char>(number >> 8);
    std::memcpy(&out[2], r.date, DATE_SIZE);
    std::memcpy(&out[12], r.description, DESCRIPTION_SIZE);
    put_u64(&out[38], std::bit_cast<uint64_t>(r.total));
    put_u64(&out[46], std::bit_cast<uint64_t>(r.other));
    put_u64(&out[54], std::bit_cast<uint64_t>(r.tax_gst));
    put_u64(&out[62], std::bit_cast<uint64_t>(r.pst));
    return out;
}

ExpenseRecord decode_record(const RecordBytes& in) {
    ExpenseRecord r;
    r.number = static_cast<int16_t>(static_cast<uint16_t>(in[0] | (in[1] << 8)));
    std::memcpy(r.date, &in[2], DATE_SIZE);
    std::memcpy(r.description, &in[12], DESCRIPTION_SIZE);
    r.total = std::bit_cast<double>(get_u64(&in[38]));
    r.other = std::bit_cast<double>(get_u64(&in[46]));
    r.tax_gst = std::bit_cast<double>(get_u64(&in[54]));
    r.pst = std::bit_cast<double>(get_u64(&in[62]));
    return r;
}

// "%f" of the value widened to double, with '.' whatever LC_NUMERIC says, into `out`
// (ODOMETER_TEXT_MAX bytes); gives its length. No allocation and no locale, so a signal
// handler may call it. The runtime's conversion, whose tables are large, is left for a
// reading past 10^13.
std::size_t odometer_text(float odometer, char* out) {
    if (std::size_t length = write_fixed(odometer, 6, out, ODOMETER_TEXT_MAX)) return length;
    auto [end, ec] = std::to_chars(out, out + ODOMETER_TEXT_MAX, static_cast<double>(odometer),
                                   std::chars_format::fixed, 6);
    if (ec == std::errc()) return static_cast<std::size_t>(end - out);
    std::memcpy(out, "0.000000", 8);
    return 8;
}

bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

LoadOutcome load_failure(LoadResult result, int error = 0) {
    LoadOutcome outcome;
    outcome.result = result;
    outcome.error = error;
    return outcome;
}

}  // namespace

std::size_t write_sheet_image(const ExpenseSheet& sheet, char* out, std::size_t room) {
    return write_sheet_image(sheet, sheet.records[0], 0, out, room);
}

std::size_t write_sheet_image(const ExpenseSheet& sheet, const ExpenseRecord& record, int index,
                              char* out, std::size_t room) {
    if (room < SHEET_IMAGE_MAX) return 0;
    std::size_t size = SHEET_RECORDS_OFFSET;
    std::memcpy(out, SHEET_MAGIC, SHEET_RECORDS_OFFSET);
    for (int i = 0; i < RECORD_COUNT; ++i) {
        RecordBytes bytes = encode_record(i == index ? record : sheet.records[i]);
        std::memcpy(out + size, bytes.data(), bytes.size());
        size += bytes.size();
    }
    return size + odometer_text(sheet.odometer_start, out + size);
}

std::string serialize_sheet(const ExpenseSheet& sheet) {
    std::string out(SHEET_IMAGE_MAX, '\0');
    out.resize(write_sheet_image(sheet, out.data(), out.size()));
    return out;
}

LoadOutcome load_sheet(ExpenseSheet& sheet) {
    std::string bytes;
    RegularRead read = read_regular_file(sheet.file_name, bytes, FILE_READ_MAX);
    switch (read.result) {
        case RegularRead::CannotOpen: {
            // A socket cannot be opened at all; it is no more a sheet than a folder is.
            struct stat st;
            if (::stat(sheet.file_name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
                return load_failure(LoadResult::NotASheetFile);
            }
            bool missing = read.error == ENOENT || read.error == ENOTDIR;
            return load_failure(missing ? LoadResult::CannotOpen : LoadResult::CannotRead,
                                read.error);
        }
        case RegularRead::NotRegular:
            return load_failure(LoadResult::NotASheetFile);
        case RegularRead::CannotRead:
            return load_failure(LoadResult::CannotRead, read.error);
        case RegularRead::Read:
            break;
    }
    LoadOutcome loaded = load_sheet_image(bytes, sheet);
    if (loaded.result == LoadResult::Loaded) loaded.stamp = stamp_of(read.st);
    return loaded;
}

LoadOutcome load_sheet_image(std::string_view bytes, ExpenseSheet& sheet) {
    if (bytes.compare(0, SHEET_RECORDS_OFFSET, SHEET_MAGIC) != 0) {
        return load_failure(LoadResult::NotASheetFile);
    }

    std::array<ExpenseRecord, RECORD_COUNT> records;
    for (int i = 0; i < RECORD_COUNT; ++i) records[i] = make_blank_record(i);
    std::size_t pos = SHEET_RECORDS_OFFSET;
    for (int i = 0; i < RECORD_COUNT; ++i) {
        std::size_t available = bytes.size() - pos;
        if (available == 0) break;
        // A short record lies over the start of its blank form and ends the records.
        RecordBytes stored = encode_record(records[i]);
        std::size_t take = available < RECORD_BYTES ? available : RECORD_BYTES;
        std::memcpy(stored.data(), bytes.data() + pos, take);
        records[i] = decode_record(stored);
        pos += take;
        if (take < RECORD_BYTES) break;
    }

    while (pos < bytes.size() && is_space(bytes[pos])) ++pos;
    std::string_view rest(bytes.data() + pos, bytes.size() - pos);
    NumberScan odometer = scan_number(rest, NumberPrecision::Single);

    sheet.records = records;
    if (odometer.found) sheet.odometer_start = static_cast<float>(odometer.value);
    return LoadOutcome{};
}

SaveOutcome save_sheet(const ExpenseSheet& sheet, const SaveHooks& hooks) {
    SaveHooks sheet_hooks = hooks;
    // An in-place rewrite pads with line ends until the trim: the reader skips blanks
    // after the odometer reading and stops at the end of the number.
    sheet_hooks.in_place_fill = '\n';
    return replace_file(sheet.file_name, serialize_sheet(sheet), sheet_hooks);
}

SaveOutcome save_sheet_copy(const ExpenseSheet& sheet, std::string& copy_name, mode_t mode,
                            const TemporaryNote& on_temporary) {
    return create_new_file(sheet.file_name + ".save", serialize_sheet(sheet), copy_name, mode,
                           on_temporary);
}

SaveOutcome save_sheet_copy_in(const ExpenseSheet& sheet, int folder, const std::string& stem,
                               std::string& copy_leaf, mode_t mode,
                               const TemporaryNote& on_temporary) {
    return create_new_file_in(folder, stem + ".save", serialize_sheet(sheet), copy_leaf, mode,
                              on_temporary);
}
