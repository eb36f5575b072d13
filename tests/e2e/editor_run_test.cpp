// A user's first run of the built program: a new sheet, two records typed, saved with F2,
// left with Esc; the data file on disk holds exactly what was typed, byte for byte. And keys
// typed ahead: the terminal gets the screen after the last of them only.
#include <gtest/gtest.h>

#include "tests/e2e/sheet_session.h"

namespace {

// Date, description and total, each ended with Enter; the cursor then stands on `other`.
bool type_record(PtySession& session, const char* date, const char* description,
                 const char* total) {
    for (const char* text : {date, description, total}) {
        session.type(text);
        session.key(VTERM_KEY_ENTER);
    }
    return session.wait_for([&] { return session.cursor() == std::make_pair(5, 13); });
}

TEST(EditorRun, NewSheetTwoRecordsSavedAndLeft) {
    TempDir dir;
    PtySession session(options_in(dir));
    ASSERT_TRUE(session.wait_for_text(NEW_FILE_QUESTION)) << session.screen_text();
    session.type("Y");
    ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();

    ASSERT_TRUE(type_record(session, "12/05/93", "Hotel Vancouver", "125.50"))
        << session.screen_text();
    EXPECT_EQ(cells(session, 5, 4, 10), " 125.50");

    session.key(VTERM_KEY_PAGEDOWN);
    ASSERT_TRUE(wait_idle_on(session, 2)) << session.screen_text();
    EXPECT_EQ(cells(session, 2, 31, 39), "         ");
    ASSERT_TRUE(type_record(session, "13/05/93", "Taxi", "-7.2")) << session.screen_text();

    session.function_key(2);
    // F2 shows record 1 again, with what was typed into it.
    ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
    EXPECT_EQ(cells(session, 2, 31, 39), "12/05/93 ");
    EXPECT_EQ(cells(session, 3, 15, 39), "Hotel Vancouver          ");

    session.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(session.wait_for_text(SAVE_QUESTION)) << session.screen_text();
    session.type("Y");
    ASSERT_TRUE(session.wait_for_text(EXIT_QUESTION)) << session.screen_text();
    session.type("Y");
    std::optional<ExitStatus> status = session.wait_exit();
    ASSERT_TRUE(status.has_value()) << session.screen_text();
    EXPECT_EQ(*status, ExitStatus::exited(0));
    EXPECT_FALSE(session.alternate_screen());
    EXPECT_EQ(session.bells(), 0);

    ExpenseSheet expected = blank_sheet();
    typed_into(expected.records[0].date, "12/05/93");
    typed_into(expected.records[0].description, "Hotel Vancouver");
    expected.records[0].total = 125.50;
    typed_into(expected.records[1].date, "13/05/93");
    typed_into(expected.records[1].description, "Taxi");
    expected.records[1].total = -7.2;
    std::string on_disk = read_file_bytes(dir.file("TRIP.FLW"));
    ASSERT_EQ(on_disk.size(), 1411u);
    EXPECT_EQ(on_disk, serialize_sheet(expected));
    // The expected bytes above come from the program's own writer, so record 1's start is
    // also spelled out: its number, the typed date, its zero and the blank form's zero.
    const std::string zeros(2, '\0');
    EXPECT_EQ(on_disk.substr(0, 15), std::string("FLW\x01\0", 5) + "12/05/93" + zeros);
    EXPECT_EQ(on_disk.substr(15, 26), "Hotel Vancouver" + zeros.substr(1) + "        " + zeros);
}

// Ten PgDn written at once are all taken in before the screen is drawn: one frame, the one
// of record 11. Each PgDn frame ends by putting the cursor back on the date field.
TEST(EditorRun, TenPgDnWrittenAtOnceGiveOneFrame) {
    TempDir dir;
    std::unique_ptr<PtySession> session = start_on_sheet(dir, blank_sheet());
    ASSERT_TRUE(session);
    session->settle(20);
    const std::size_t before = session->output().size();
    std::string ten_pgdn;
    for (int i = 0; i < 10; ++i) ten_pgdn += "\x1b[6~";
    session->send(ten_pgdn);
    ASSERT_TRUE(wait_idle_on(*session, 11)) << session->screen_text();
    session->settle(50);

    const std::string sent = session->output().substr(before);
    const std::string park = "\x1b[2;31H";
    int frames = 0;
    for (std::size_t at = sent.find(park); at != std::string::npos; at = sent.find(park, at + 1)) {
        ++frames;
    }
    EXPECT_EQ(frames, 1) << testing::PrintToString(sent);
    EXPECT_EQ(sent.find("\x1b[2;11H2"), std::string::npos);  // no frame of record 2
}

}  // namespace
