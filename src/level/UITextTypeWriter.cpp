#include "level/UITextTypeWriter.h"

#include "audio/AudioClipsSource.h"
#include "audio/SoundManager.h"
#include "common/GameNumbers.h"
#include "common/ProgressKeys.h"
#include "platform/store/SettingsSystem.h"

UITextTypeWriter::UITextTypeWriter() = default;

const char* UITextTypeWriter::objectiveText(int level) {
    static constexpr const char* kObjectives[kLevelCount] = {
        "Follow the Map and Meet the Companion to make a Plan for Robbery.",
        "Use Your Sniper Weapon to kill all the Roof Guards.",
        "Kill the surrounding Guards you can Use your companion.",
        "There is No Limit For You, Enter In The Bank and take Control.",
        "Kill five enemies and show them your power.",
        "Protect castle, kill five enemies patrolling on castle walls and ensure safety of castle.",
        "Kill guards and their boss to enter royal castle gate.",
        "Your Money Is In the House and some Gangsters Surrounded You. Kill them and Save Your Money.",
        "Kill all enemies at different locations of castle.",
        "Beat the final soldier and rule over the castle.",
    };
    return level >= 1 && level <= kLevelCount ? kObjectives[level - 1] : nullptr;
}

void UITextTypeWriter::start() { assigCurrentLevelText(); }

void UITextTypeWriter::assigCurrentLevelText() {
    txt = object().getComponent<gw::Text>();
    // Any other level number types the text the widget carries in the scene.
    if (const char* text = objectiveText(gw::settings().getInt(kLevelNo, kLevelNoDefault)))
        txt->setText(text);
    story = txt->text();
    txt->setText("");
    startRoutine(PlayText(), "PlayText");
}

gw::Routine UITextTypeWriter::PlayText() {
    // By index: the story may be changed while the routine waits.
    for (std::size_t i = 0; i < story.size(); ++i) {
        txt->setText(txt->text() + story[i]);
        co_await gw::WaitSeconds{0.1f};
        SoundManager::Instance()->PlayEffect(AudioClipsSource::Instance->typewritterEfect);
    }
}
