// The crash copy's prepared state in one process: what was prepared, and the image on disk,
// survive a new plan (a rename), so a crash keeps the work only when it differs from disk.
#include "console/crash_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/files.h"

namespace {

using test_support::TempDir;

// The live work the handler turns into an image: here, the text itself.
std::size_t text_image(const void* source, char* out, std::size_t room) {
    const auto* text = static_cast<const std::string*>(source);
    if (text->size() > room) return 0;
    std::memcpy(out, text->data(), text->size());
    return text->size();
}

CrashCopyPlan plan_beside(const std::string& beside, const std::string* work) {
    CrashCopyPlan plan;
    plan.beside = beside;
    plan.state_leaf = "TRIP.FLW.save";
    plan.write_image = text_image;
    plan.source = work;
    plan.shown_name = "TRIP.FLW";
    return plan;
}

TEST(CrashCopyState, TheImageOnDiskOutlivesANewPlanWhoseNamesAreLonger) {
    TempDir dir;
    std::string work = "the sheet as saved";
    ASSERT_TRUE(prepare_crash_copy(plan_beside(dir / "T.save", &work)));
    note_crash_copy_saved(work);
    // A rename: every name longer, so they now reach over where the image lay.
    CrashCopyPlan renamed = plan_beside(dir / "A-MUCH-LONGER-NAME-FOR-THE-TRIP.FLW.save", &work);
    renamed.state_folders[0] = dir.path() + "/state/with/a/long/way/down";
    renamed.shown_name = "A-MUCH-LONGER-NAME-FOR-THE-TRIP.FLW";
    ASSERT_TRUE(prepare_crash_copy(renamed));
    keep_crash_copy();
    EXPECT_EQ(crash_copy_message(), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "A-MUCH-LONGER-NAME-FOR-THE-TRIP.FLW.save"));

    // And back to short names: the work now differs from the image, so it is kept, under
    // the name the last plan gives.
    ASSERT_TRUE(prepare_crash_copy(plan_beside(dir / "T.save", &work)));
    work = "the sheet as edited";
    keep_crash_copy();
    EXPECT_EQ(test_support::read_file(dir / "T.save"), "the sheet as edited");
    EXPECT_EQ(crash_copy_message(),
              "Unsaved changes to TRIP.FLW were kept in " + (dir / "T.save") + "\n");
}

TEST(CrashCopyState, AnImageNotedBeforeTheFirstPlanIsTheOneItArmsWith) {
    TempDir dir;
    std::string work = "the sheet as saved";
    note_crash_copy_saved(work);
    ASSERT_TRUE(prepare_crash_copy(plan_beside(dir / "T.save", &work)));
    // A crash the moment the plan is armed: the work is on disk already.
    keep_crash_copy();
    EXPECT_EQ(crash_copy_message(), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "T.save"));
    forget_crash_copy();
}

TEST(CrashCopyState, ANameTooLongForItsRoomPreparesNothing) {
    TempDir dir;
    std::string work = "work";
    CrashCopyPlan plan = plan_beside(dir / "T.save", &work);
    plan.state_leaf = std::string(300, 'x');
    EXPECT_FALSE(prepare_crash_copy(plan));
    keep_crash_copy();
    EXPECT_FALSE(std::filesystem::exists(dir / "T.save"));
}

// The language is fixed in the plan: the handler says in it, in the terminal's set, where the
// work went or why it could not go anywhere.
TEST(CrashCopyState, TheHandlerSpeaksThePlansLanguage) {
    TempDir dir;
    std::string work = "work";
    CrashCopyPlan plan = plan_beside(dir / "T.save", &work);
    plan.language = Language::French;
    plan.glyphs = WordGlyphs::of(Charset::Utf8);
    ASSERT_TRUE(prepare_crash_copy(plan));
    keep_crash_copy();
    EXPECT_EQ(crash_copy_message(), "Les modifications non sauvegard\xC3\xA9" "es de TRIP.FLW ont "
                                    "\xC3\xA9t\xC3\xA9 conserv\xC3\xA9" "es dans " +
                                        (dir / "T.save") + "\n");

    plan.beside = dir / "missing/T.save";
    plan.glyphs = WordGlyphs::of(Charset::Ascii);
    ASSERT_TRUE(prepare_crash_copy(plan));
    keep_crash_copy();
    EXPECT_EQ(crash_copy_message(),
              "Impossible de conserver les modifications non sauvegard?es de TRIP.FLW : "
              "No such file or directory\n");
}

}  // namespace
