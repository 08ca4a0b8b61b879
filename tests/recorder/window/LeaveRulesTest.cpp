/*
 * Checks two decisions made without a window. One is which road the upload button takes from what
 * is known about takes, tracks and the mix. The other is what the podcast builder is handed next.
 */
#include "recorder/window/LeaveRules.h"

#include <gtest/gtest.h>

namespace recorder {
namespace {

TEST(LeaveRules, TheUploadButtonsRoadFromTheTracksAndTheMix)
{
    // As the rows use them, the facts are: a take runs, voice track, music track, mix, tracks
    // changed after the mix. A running take is refused even when everything else holds.
    const struct {
        const char* what;
        UploadFacts facts;
        UploadRoad expected;
    } rows[] = {
        {"a take runs", {true, true, true, true, false}, UploadRoad::Refused},
        {"no track", {false, false, false, false, false}, UploadRoad::NoRecording},
        {"the voice track alone", {false, true, false, false, false}, UploadRoad::SingleTrack},
        {"the music track alone", {false, false, true, false, false}, UploadRoad::SingleTrack},
        {"both tracks, no mix", {false, true, true, false, false}, UploadRoad::MixFirst},
        {"both tracks and their mix", {false, true, true, true, false}, UploadRoad::Mix},
        {"both tracks changed after the mix", {false, true, true, true, true}, UploadRoad::StaleMix},
    };
    for (const auto& row : rows)
        EXPECT_EQ(uploadRoad(row.facts), row.expected) << row.what;
}

TEST(LeaveRules, ThePodcastBuilderGetsTheMixOrANewPodcast)
{
    // With no mix, the builder gets the fixed "LAUNCH_NEW_XVQ" action; a mix path is passed on
    // unchanged.
    EXPECT_EQ(builderNextAction({}), "LAUNCH_NEW_XVQ");
    EXPECT_EQ(builderNextAction("/home/u/show.mp3"), "/home/u/show.mp3");
}

} // namespace
} // namespace recorder
