#include "level/UITextTypeWriter.h"

#include "audio/AudioClipsSource.h"
#include "audio/SoundManager.h"
#include "common/ProgressKeys.h"
#include "level/LevelTable.h"
#include "platform/store/SettingsSystem.h"

UITextTypeWriter::UITextTypeWriter() = default;

const char* UITextTypeWriter::objectiveText(int level) {
    const LevelDefinition* definition = levelDefinition(level);
    return definition ? definition->objective : nullptr;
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
