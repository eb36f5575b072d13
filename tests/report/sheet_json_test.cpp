// JSON strings of file names: any bytes in, valid JSON out, and no two names alike.
#include "report/formats/sheet_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonString, NamesOfAnyBytes) {
    struct {
        std::string name;
        std::string json;
    } cases[] = {
        {"TRIP.FLW", R"("TRIP.FLW")"},
        {"D\xc3\xa9.FLW", "\"D\xc3\xa9.FLW\""},  // UTF-8 stays as it is
        {"a\"b\\c\x01\x7f", R"("a\"b\\c\u0001\u007f")"},
        // each byte that makes no character: a Latin-1 letter, a character cut short, an
        // encoded surrogate and an overlong form
        {"A\xe9.FLW", R"("A\udce9.FLW")"},
        {"A\xe8.FLW", R"("A\udce8.FLW")"},
        {"\xe2\x82x", R"("\udce2\udc82x")"},
        {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},
        {"\xc0\x80", R"("\udcc0\udc80")"},
        {"end\xe2\x82", R"("end\udce2\udc82")"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_json_string(out, c.name);
        EXPECT_EQ(out, c.json) << testing::PrintToString(c.name);
    }
}

}  // namespace
