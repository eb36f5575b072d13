// Any settings file, then F1's splits under what it set: every fault names the file and a
// line of it and carries no control byte; what was taken is in range; the settings written
// back read again to the same values; and no split ever gives a part that is not finite,
// nor, when parts are rounded, one that is not a whole cent.
//
// Input: 8 bytes of a double (total less other), 4 bytes of a float (the rate typed), then
// the settings file's text.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const std::string PATH = "/home/u/.config/flowe/flowe.conf";

void check_faults(const SettingsRead& read, std::string_view text) {
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    for (const std::string& fault : read.faults) {
        FUZZ_CHECK(fault.starts_with(PATH + ":"));
        const std::size_t line = std::stoul(fault.substr(PATH.size() + 1));
        FUZZ_CHECK(line >= 1 && line <= lines + 1);
        for (char c : fault) FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 && c != 127);
    }
}

void check_split(double taxed, float rate, const TaxRules& rules) {
    using Split = std::optional<TaxParts> (*)(double, float, const TaxRules&);
    for (Split split : {split_one_tax, split_gst_and_pst, split_gst_only}) {
        std::optional<TaxParts> parts = split(taxed, rate, rules);
        if (!parts) continue;
        FUZZ_CHECK(std::isfinite(parts->tax_gst) && std::isfinite(parts->pst));
        if (!rules.round_taxes) continue;
        for (double part : {parts->tax_gst, parts->pst}) {
            // Below 10^12 every cent is rounded to; each rounded part is its nearest double.
            if (std::fabs(part) < 1e12) FUZZ_CHECK(part == std::round(part * 100) / 100);
            FUZZ_CHECK(round_to_cent(part) == part);
        }
    }
    if (rate == -100.0f) {
        FUZZ_CHECK(!split_one_tax(taxed, rate, rules) && !split_gst_and_pst(taxed, rate, rules));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    double taxed;
    float rate;
    std::memcpy(&taxed, data, sizeof taxed);
    std::memcpy(&rate, data + 8, sizeof rate);
    const std::string_view text(reinterpret_cast<const char*>(data + 12), size - 12);

    SettingsRead read = parse_settings(text, PATH);
    check_faults(read, text);
    const Settings& settings = read.settings;
    FUZZ_CHECK(settings.sales_tax.rules.gst_rate >= 0 && settings.sales_tax.rules.gst_rate <= 100);
    FUZZ_CHECK(!std::signbit(settings.sales_tax.rules.gst_rate));
    FUZZ_CHECK(std::isfinite(settings.sales_tax.starting_rate));

    SettingsRead again = parse_settings(settings_file_text(settings_in_force(".", read, {})), PATH);
    FUZZ_CHECK(again.faults.empty());
    FUZZ_CHECK(again.settings.sales_tax.rules.gst_rate == settings.sales_tax.rules.gst_rate);
    FUZZ_CHECK(again.settings.sales_tax.rules.pst_base == settings.sales_tax.rules.pst_base);
    FUZZ_CHECK(again.settings.sales_tax.rules.round_taxes == settings.sales_tax.rules.round_taxes);
    FUZZ_CHECK(again.settings.sales_tax.starting_rate == settings.sales_tax.starting_rate);

    check_split(taxed, rate, settings.sales_tax.rules);
    check_split(taxed, settings.sales_tax.starting_rate, settings.sales_tax.rules);
    return 0;
}
