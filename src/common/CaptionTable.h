#pragma once
// Every caption the game shows, by the name of the clip that sounds. Voice lines carry the speaker's
// role for a voice that does not come from a person in the world (a reply over the radio); sounds are
// captioned only within their reach, with the direction they come from.
#include <array>
#include <string_view>

enum class CaptionKind {
    Voice,     ///< a voice line: speaker and words
    Gunfire,   ///< within kGunfireReach, any direction
    Footsteps, ///< within kFootstepsReach, behind the listener only
    Alarm,     ///< any distance
};

struct CaptionEntry {
    std::string_view clip; ///< the clip's name
    CaptionKind kind;
    std::string_view role; ///< voices: who speaks when the sound has no place in the world
    std::string_view text;
};

inline constexpr float kGunfireReach = 40;  ///< metres
inline constexpr float kFootstepsReach = 6; ///< metres
inline constexpr float kBehindAngle = 110;  ///< degrees off the view from which a sound is behind

inline constexpr std::array<CaptionEntry, 20> kCaptionTable = {{
    {"voice_yes_sir", CaptionKind::Voice, "Companion", "Yes, sir!"},
    {"voice_following", CaptionKind::Voice, "Companion", "Right behind you."},
    {"voice_staying", CaptionKind::Voice, "Companion", "Holding here."},
    {"voice_moving_out", CaptionKind::Voice, "Companion", "Moving out!"},
    {"voice_joke_cross_road", CaptionKind::Voice, "Companion",
     "Why did the soldier cross the road? (laughs)"},
    {"voice_joke_tank_bar", CaptionKind::Voice, "Companion", "Okay, listen: a tank walks into a bar..."},
    {"voice_help_me", CaptionKind::Voice, "Civilian", "Help me! Help!"},
    {"voice_taunt_come_on", CaptionKind::Voice, "Soldier", "Come on!"},
    {"voice_taunt_too_slow", CaptionKind::Voice, "Soldier", "Too slow, too slow!"},
    {"voice_taunt_missed", CaptionKind::Voice, "Soldier", "Ha ha, missed me!"},
    {"voice_alert_there", CaptionKind::Voice, "Soldier", "There he is!"},
    {"voice_alert_contact", CaptionKind::Voice, "Soldier", "Contact!"},
    {"voice_alert_halt", CaptionKind::Voice, "Soldier", "Halt!"},
    {"gun_shot", CaptionKind::Gunfire, "", "Gunshot"},
    {"silenced_gun_shot", CaptionKind::Gunfire, "", "Muffled gunshot"},
    {"footstep_1", CaptionKind::Footsteps, "", "Footsteps close by"},
    {"footstep_2", CaptionKind::Footsteps, "", "Footsteps close by"},
    {"footstep_3", CaptionKind::Footsteps, "", "Footsteps close by"},
    {"footstep_4", CaptionKind::Footsteps, "", "Footsteps close by"},
    {"alarm", CaptionKind::Alarm, "", "Alarm sounding"},
}};

// The entry for a clip; null when the clip gets no caption.
constexpr const CaptionEntry* findCaption(std::string_view clip) {
    for (const CaptionEntry& e : kCaptionTable)
        if (e.clip == clip) return &e;
    return nullptr;
}
