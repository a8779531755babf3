/*
 * Plays the game's music and cues and keeps them in step with the sound and music switches, the
 * clock's pause and adverts. A cue takes a free source from a pool, or one kept for it, and goes
 * through PlaySource, which applies the pause and the sound switch. Music is told apart by its
 * clip: sources holding musicClip follow the music switch, the others the sound switch. Pausing
 * notes in recorded_ what each other source was doing, and OnResume brings back only what was
 * playing. OnFrame fades the in-game music together with the player's engine.
 */
#include "game/audio/sound_manager.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/render/camera.hpp"
#include "game/audio/player_sounds.hpp"
#include "game/core/level_root.hpp"
#include "game/core/time_manager.hpp"

#include <algorithm>
#include <string>

namespace game {

namespace {
const engine::MessageId kSetToggleState("SetToggleState");

// With no store, or no value under the key, the switch counts as on.
bool ReadSwitch(const engine::Engine& engine, std::string_view key) {
    const engine::PreferenceStore* store = engine.GetService<engine::PreferenceStore>();
    // On only when stored as exactly 1: any other value a store may hold counts as off.
    return !store || store->GetInt(key, 1) == 1;
}
} // namespace

void SoundManager::FxSoundSource::Describe(engine::TypeBuilder& b) {
    b.Field<&FxSoundSource::go>("go").Field<&FxSoundSource::s>("s");
}

// --- creation -------------------------------------------------------------------------

engine::AudioSource& SoundManager::AddPlayer(float volume, bool loop) {
    engine::AudioSource& s = Object().AddComponent<engine::AudioSource>();
    s.playOnEnable = false;
    s.volume = volume;
    s.loop = loop;
    return s;
}

void SoundManager::OnCreate() {
    engine::Engine& engine = GetEngine();
    musicOn = ReadSwitch(engine, kMusicKey);
    soundsOn = ReadSwitch(engine, kSoundsKey);
    SetToggle(musicTgl, musicOn);
    SetToggle(soundTgl, soundsOn);

    // A copy of a manager brings its players with it (the fields point at the copies):
    // only a manager without them makes its own.
    if (fxSources.empty())
        for (int i = 0; i < std::max(0, fxSourcesNum); ++i) {
            std::string name = "FxSoundSource_";
            name += std::to_string(i);
            // Each positional source gets a child object of its own, because PlayFxAt moves the
            // object to where the sound happens; on a shared object, sounds already playing would
            // move too.
            engine::SceneObject& go = engine.CreateObject(name, &Object());
            engine::AudioSource& s = go.AddComponent<engine::AudioSource>();
            s.playOnEnable = false;
            s.loop = false;
            s.volume = 1.0f;
            s.spatial = true;
            s.minDistance = 25.0f;
            s.maxDistance = 150.0f;
            fxSources.push_back({&go, &s});
        }
    if (interfaceSources.empty())
        for (int i = 0; i < kInterfaceSources; ++i)
            interfaceSources.emplace_back(&AddPlayer(1.0f, false));
    // Each single source is checked by itself, so a manager that brings only some of them gets the
    // rest made here.
    if (!musicSource)
        musicSource = &AddPlayer(1.0f, true);
    if (!jingleSource)
        jingleSource = &AddPlayer(1.0f, false);
    if (!endingTimeSource)
        endingTimeSource = &AddPlayer(1.0f, false);
    if (!bgSource)
        bgSource = &AddPlayer(1.0f, false);
    if (!bonusSource)
        bonusSource = &AddPlayer(1.0f, false);
    if (!metersSource)
        metersSource = &AddPlayer(1.0f, false);
    endingTimeSource->clip = timeOutClip;
    startVolume = bgSource->volume;
    finalVolume = kFadeDownVolume;
    if (gameSoundsSources.empty())
        for (int i = 0; i < std::max(0, gameSourcesNumber); ++i)
            gameSoundsSources.emplace_back(&AddPlayer(1.0f, false));
}

void SoundManager::OnStart() {
    startVolume = bgSource ? bgSource->volume : 1.0f;
    PlayOffGameMusic();
}

void SoundManager::OnDestroy() {
    // Adverts can nest, so the count is cut to 1 to let a single call reach zero. With three still
    // open, one plain call would only bring it to two and leave the master volume at 0.
    if (advertPauses > 0) {
        advertPauses = 1;
        ResumeAfterAdvert();
    }
}

// --- helpers --------------------------------------------------------------------------

bool SoundManager::ClockPaused() const {
    const TimeManager* time = TimeManager::FindInstance();
    return time && time->MasterSource().PauseCounter() > 0;
}

bool SoundManager::HoldsMusic(const engine::AudioSource& source) const {
    // Without the first test, every source with an empty clip would count as music whenever no
    // music is set.
    return musicClip && source.clip == musicClip;
}

void SoundManager::SetToggle(const engine::Ref<engine::SceneObject>& button, bool on) {
    // The button may be unset, or have nothing that handles the message; neither is an error.
    if (engine::SceneObject* b = button.Get())
        b->Send(kSetToggleState, on, engine::Receiver::Optional);
}

void SoundManager::StoreSwitch(std::string_view key, bool on) {
    // Written without a flush: the profile's next save keeps it.
    if (engine::PreferenceStore* store = GetEngine().GetService<engine::PreferenceStore>())
        store->SetInt(key, on ? 1 : 0);
}

// Fills found_, a list shared with CollectActiveSources. Each call overwrites it, so a loop over
// it must not collect again before it ends.
void SoundManager::CollectSceneSources() {
    found_.clear();
    engine::Engine& engine = GetEngine();
    const LevelRoot* level = engine.GetService<LevelRoot>();
    if (level && useLevelRootToFindSources) {
        level->Root().FindComponentsBelow<engine::AudioSource>(found_, true);
        // The manager's own players answer the switches wherever the manager sits.
        bool below = false;
        // Climbs from the manager through its parents to see whether the level's root is among
        // them.
        for (const engine::SceneObject* o = &Object(); o && !below; o = o->GetTransform().Parent())
            below = o == &level->Root();
        // Added only when the manager sits outside the level; inside it, its sources are in the
        // list already and would appear twice.
        if (!below)
            Object().FindComponentsBelow<engine::AudioSource>(found_, true);
    } else {
        engine.FindComponents<engine::AudioSource>(found_, true);
    }
}

// Used by pause and resume, which must leave disabled sources alone.
void SoundManager::CollectActiveSources() {
    found_.clear();
    GetEngine().FindComponents<engine::AudioSource>(found_, false);
    found_.erase(std::remove_if(found_.begin(), found_.end(),
                                [](const engine::AudioSource* s) { return !s->Enabled(); }),
                 found_.end());
}

// Finds the source's record or adds a blank one. The reference points into recorded_, so use it
// before the next call, which may erase or add entries and move the rest.
SoundManager::Recorded& SoundManager::RecordFor(engine::AudioSource& source) {
    for (Recorded& r : recorded_)
        if (r.source.Get() == &source)
            return r;
    // Forget the records of sources that are gone before adding one.
    recorded_.erase(std::remove_if(recorded_.begin(), recorded_.end(),
                                   [](const Recorded& r) { return !r.source; }),
                    recorded_.end());
    recorded_.push_back({&source, false, 0.0f});
    return recorded_.back();
}

// Unlike RecordFor this adds nothing, so OnResume can tell a source that was not recorded from one
// that was silent.
const SoundManager::Recorded* SoundManager::FindRecord(const engine::AudioSource& source) const {
    for (const Recorded& r : recorded_)
        if (r.source.Get() == &source)
            return &r;
    return nullptr;
}

engine::AudioSource*
SoundManager::FreePlayer(const std::vector<engine::Ref<engine::AudioSource>>& pool) {
    // Paused sources count as busy: taking one would replace a sound that is waiting to be
    // resumed.
    for (const engine::Ref<engine::AudioSource>& ref : pool)
        if (engine::AudioSource* s = ref.Get())
            if (!s->IsPlaying() && !s->IsPaused())
                return s;
    return nullptr;
}

void SoundManager::PlayFromPool(const std::vector<engine::Ref<engine::AudioSource>>& pool,
                                const engine::AssetRef<engine::AudioClip>& clip, bool ducked,
                                bool bPlayInPause) {
    engine::AudioSource* player = FreePlayer(pool);
    // With the whole pool busy the new cue is dropped, rather than cutting off one that is
    // sounding.
    if (!player)
        return;
    player->clip = clip;
    // Pool sources keep the volume of their last use, so a ducked cue sets it on each play:
    // lowered while the music is faded down, full otherwise. Other cues leave the volume as it is.
    if (ducked)
        player->volume = isMusicDownActive ? kDuckedVolume : 1.0f;
    PlaySource(*player, bPlayInPause);
}

// --- playing --------------------------------------------------------------------------

void SoundManager::PlaySource(engine::AudioSource& source, bool bPlayInPause) {
    if (!ClockPaused()) {
        // Rewinds first, so a source that is still sounding starts over from the beginning.
        source.SetTime(0.0);
        source.Play();
    } else if (bPlayInPause && soundsOn && source.clip) {
        // The paused game holds every source: the sound is heard once, at the camera.
        engine::Engine& engine = GetEngine();
        if (engine::AudioSystem* audio = engine::AudioSystem::Current()) {
            const engine::Camera* camera = engine::Camera::Main(engine);
            // With no main camera the sound is placed at the origin.
            const engine::Vector3 at =
                camera ? camera->Object().GetTransform().Position() : engine::Vector3{};
            audio->PlayClipAtPoint(source.clip, at, 1.0f);
        }
    }
    // This only ever sets mute; ToggleSoundsOnOff clears it. The source still runs while muted, so
    // turning the sounds on midway lets the rest of it be heard.
    if (!soundsOn)
        source.mute = true;
}

void SoundManager::StopSource(engine::AudioSource& source) {
    Recorded& r = RecordFor(source);
    // Position and state are read before Stop, which would lose them. OnResume uses the record to
    // decide whether to bring the source back, and from where.
    r.time = static_cast<float>(source.Time());
    r.playing = source.IsPlaying();
    source.Stop();
}

// Stops just the positional sources and the jingle; interface sounds, game cues and the car's
// engine play on.
void SoundManager::StopAllSources() {
    for (const FxSoundSource& fx : fxSources)
        if (engine::AudioSource* s = fx.s.Get())
            s->Stop();
    if (engine::AudioSource* s = jingleSource.Get())
        s->Stop();
}

// The caller must set musicClip and the source's clip first, since HoldsMusic knows music by that
// match. The old source is stopped before the new one starts, which also works when both are the
// same source.
void SoundManager::PlayMusicSource(engine::AudioSource& source) {
    if (engine::AudioSource* old = oldMusic.Get())
        old->Stop();
    source.SetTime(0.0);
    source.Play();
    oldMusic = &source;
    lastMusicTime = 0.0f;
    // Music started during a pause is held at once, and OnResume then lets it go with the rest.
    if (pauseMusic && ClockPaused())
        source.Pause();
    // Muting rather than stopping keeps the music running, so the switch can bring it back without
    // a restart.
    source.mute = !musicOn;
}

void SoundManager::StopMusicSource() {
    if (const engine::AudioSource* old = oldMusic.Get())
        lastMusicTime = static_cast<float>(old->Time());
    if (!musicClip)
        return;
    CollectSceneSources();
    // The loop recognises music by musicClip, so the clip may be cleared only after it.
    for (engine::AudioSource* s : found_)
        if (HoldsMusic(*s))
            s->Stop();
    musicClip.reset();
}

void SoundManager::UpdateMusicOnOff() {
    if (!musicClip)
        return;
    CollectSceneSources();
    for (engine::AudioSource* s : found_)
        if (HoldsMusic(*s)) {
            s->volume = musicVol;
            s->mute = !musicOn;
        }
}

void SoundManager::PlayOffGameMusic() {
    StopMusicSource();
    offGameMusicPlaying = true;
    engine::AudioSource* s = musicSource.Get();
    if (!s || !musicMainMenu)
        return;
    s->clip = musicMainMenu;
    s->loop = true;
    // Must be set before the calls below: UpdateMusicOnOff does nothing without a music clip, and
    // the new volume would not reach the source.
    musicClip = musicMainMenu;
    PlayMusicSource(*s);
    musicVol = offGameBaseVolume;
    UpdateMusicOnOff();
}

void SoundManager::PlayInGameMusic() {
    StopMusicSource();
    StopAllSources();
    offGameMusicPlaying = false;
    engine::AudioSource* s = bgSource.Get();
    if (!s || !ingameMusic)
        return;
    // No volume is set here: the track starts at whatever level the source has, such as the 1.0
    // that ResetIngameMusic leaves.
    s->clip = ingameMusic;
    s->loop = true;
    s->mute = false;
    musicClip = ingameMusic;
    PlayMusicSource(*s);
}

bool SoundManager::IsInGameMusicPlaying() const {
    const engine::AudioSource* s = bgSource.Get();
    return s && s->IsPlaying();
}

void SoundManager::ResetIngameMusic() {
    // Ends a running fade first; otherwise the next FadeStep would overwrite the full volume set
    // below. Clearing the duck flag also brings later cues back to full volume.
    changeBgVolume = false;
    isMusicDownActive = false;
    if (engine::AudioSource* s = bgSource.Get())
        s->volume = 1.0f;
    StopMusicSource();
}

void SoundManager::SetMusicVolume(float value) {
    musicVol = value;
    UpdateMusicOnOff();
}

void SoundManager::UpdateDeviceMusicPlaying() {
    ++deviceMusicChecks;
    UpdateMusicOnOff();
}

// --- cues -----------------------------------------------------------------------------

void SoundManager::PlayGeneralGameSound(GeneralGameSounds soundType) {
    ++generalSounds;
    // Any type other than BackFromBoost gets the mission sound.
    PlayFromPool(gameSoundsSources,
                 soundType == GeneralGameSounds::BackFromBoost ? backToNormal : missionCompleted,
                 true, false);
}

void SoundManager::PlayBonusCollected(int bonusType) {
    // Counts every bonus, though only type 0 has a sound.
    ++bonusSounds;
    if (bonusType == 0)
        PlayFromPool(gameSoundsSources, pickupCoin, true, false);
}

void SoundManager::PlayNearMiss() {
    PlayFromPool(gameSoundsSources, pickupBackwash, true, false);
}

void SoundManager::PlayCheckpointSound() {
    PlayFromPool(interfaceSources, reachedMileStone, false, false);
}

void SoundManager::PlayMetersOk() {
    // There is one source for this cue, so a repeat while it sounds starts it over instead of
    // layering.
    if (engine::AudioSource* s = metersSource.Get()) {
        s->clip = metersGood;
        PlaySource(*s, false);
    }
}

void SoundManager::Click() {
    ++clicks;
    // The one cue here that asks to be heard in a paused game, where PlaySource sends it to the
    // camera's position.
    PlayFromPool(interfaceSources, click, false, true);
}

void SoundManager::PlayEndingTimeSound() {
    ++endingTimeStarts;
    // Forgets a position held by PauseEndingTimeSound, so a late unpause cannot jump the new run
    // to the old place.
    endingTimeRemembered_ = false;
    if (engine::AudioSource* s = endingTimeSource.Get()) {
        s->clip = timeOutClip;
        PlaySource(*s, false);
    }
}

void SoundManager::StopEndingTimeSound() {
    endingTimeRemembered_ = false;
    if (engine::AudioSource* s = endingTimeSource.Get())
        StopSource(*s);
}

// Holds the countdown sound by stopping it and remembering its position: held at 3.2 s, it goes on
// from 3.2 s. A second pause call finds it not playing and leaves the first position untouched.
void SoundManager::PauseEndingTimeSound(bool inPause) {
    engine::AudioSource* s = endingTimeSource.Get();
    if (!s)
        return;
    if (inPause) {
        if (!s->IsPlaying())
            return;
        endingTimeTime = static_cast<float>(s->Time());
        endingTimeRemembered_ = true;
        StopSource(*s);
    } else if (endingTimeRemembered_) {
        endingTimeRemembered_ = false;
        s->SetTime(endingTimeTime);
        // Played directly, because PlaySource would rewind it to the start; the mute for the sound
        // switch is therefore set by hand.
        s->Play();
        s->mute = !soundsOn;
    }
}

void SoundManager::PlayFxAt(const engine::AssetRef<engine::AudioClip>& clip,
                            const engine::Vector3& position) {
    for (const FxSoundSource& fx : fxSources) {
        engine::AudioSource* s = fx.s.Get();
        engine::SceneObject* go = fx.go.Get();
        if (!s || !go || s->IsPlaying() || s->IsPaused())
            continue;
        // The object is moved before the sound starts, so it is heard from the new place from the
        // beginning.
        go->GetTransform().SetPosition(position);
        s->clip = clip;
        PlaySource(*s, false);
        return;
    }
}

// --- switches -------------------------------------------------------------------------

void SoundManager::ToggleMusicOnOff() {
    musicOn = !musicOn;
    StoreSwitch(kMusicKey, musicOn);
    SetToggle(musicTgl, musicOn);
    UpdateMusicOnOff();
}

// Sources are muted, not stopped, so sounds in progress keep their timing and can be heard again
// when switched back. Music is skipped because it follows its own switch.
void SoundManager::ToggleSoundsOnOff() {
    soundsOn = !soundsOn;
    StoreSwitch(kSoundsKey, soundsOn);
    SetToggle(soundTgl, soundsOn);
    CollectSceneSources();
    for (engine::AudioSource* s : found_)
        if (!HoldsMusic(*s))
            s->mute = !soundsOn;
}

// --- pause ----------------------------------------------------------------------------

void SoundManager::PauseActiveSources() {
    CollectActiveSources();
    for (engine::AudioSource* s : found_) {
        // Music gets no record: its position is kept in lastMusicTime, and with pauseMusic off it
        // plays on through the pause.
        if (HoldsMusic(*s)) {
            if (pauseMusic) {
                if (s == oldMusic.Get() && s->IsPlaying())
                    lastMusicTime = static_cast<float>(s->Time());
                s->Pause();
            }
            continue;
        }
        // A source already paused keeps its first record. When the app pauses on top of a paused
        // game, a second reading could note it as not playing, and OnResume would then leave it
        // silent.
        if (!s->IsPaused()) {
            Recorded& r = RecordFor(*s);
            r.time = static_cast<float>(s->Time());
            r.playing = s->IsPlaying();
        }
        s->Pause();
    }
}

void SoundManager::OnPause() {
    if (const engine::AudioSource* old = oldMusic.Get())
        lastMusicTime = static_cast<float>(old->Time());
    PauseActiveSources();
}

void SoundManager::OnResume() {
    CollectActiveSources();
    for (engine::AudioSource* s : found_) {
        if (HoldsMusic(*s)) {
            if (pauseMusic && !s->IsPlaying()) {
                // Paused music simply continues; music that was stopped meanwhile is started again
                // from its saved position.
                if (s->IsPaused()) {
                    s->Resume();
                } else {
                    s->SetTime(lastMusicTime);
                    s->Play();
                }
            }
            continue;
        }
        const Recorded* r = FindRecord(*s);
        // Sources that were idle when the pause came stay idle.
        if (!r || !r->playing)
            continue;
        if (s->IsPaused()) {
            s->Resume();
        } else if (!s->IsPlaying()) {
            // Recorded as playing but stopped since, so it is started again at the recorded
            // position.
            s->SetTime(r->time);
            s->Play();
        }
    }
    // What the pause held has been given back: the next pause records afresh.
    for (Recorded& r : recorded_)
        r.playing = false;
    // Cleared here so that OnAppPause does not resume a second time when the clock's resume has
    // done it.
    appPausedSources_ = false;
}

void SoundManager::PauseMusicForced() {
    // Pauses the current music whatever pauseMusic says; OnPause then deals with the other
    // sources.
    if (engine::AudioSource* old = oldMusic.Get()) {
        lastMusicTime = static_cast<float>(old->Time());
        old->Pause();
    }
    OnPause();
}

void SoundManager::OnAppPause(bool paused) {
    if (!paused && !ClockPaused()) {
        // Back into a running game: the clock's resume has brought everything back, unless
        // this manager hears no clock (it sits outside the level), when it does so itself.
        if (appPausedSources_)
            OnResume();
        return;
    }
    if (paused) {
        // The position is read only while the music plays, so one saved by an earlier pause is not
        // overwritten.
        if (const engine::AudioSource* old = oldMusic.Get())
            if (old->IsPlaying())
                lastMusicTime = static_cast<float>(old->Time());
        appPausedSources_ = true;
    }
    // Going to the background, or back into a paused game: everything stays held.
    PauseActiveSources();
}

// --- music fade -----------------------------------------------------------------------

void SoundManager::bgVolumeControl(bool down) {
    // Takes effect at once for new game cues, which PlayFromPool lowers while this is set; the
    // music itself moves gradually in FadeStep.
    isMusicDownActive = down;
    fadeStartTime = GetEngine().GetTime().SinceStart();
    changeBgVolume = true;
    // The fade starts from the present volume, so reversing it halfway goes on from there without
    // a jump.
    startVolume = bgSource ? bgSource->volume : 1.0f;
    finalVolume = down ? kFadeDownVolume : 1.0f;
}

void SoundManager::FadeStep() {
    // The player's car may appear after the manager, so the lookup is repeated on each step until
    // it succeeds, and again if the car goes away.
    if (!playerEngineSound) {
        engine::Engine& engine = GetEngine();
        if (engine.Tags().Find("Player"))
            if (engine::SceneObject* player = engine.FindWithTag("Player"))
                playerEngineSound = player->FindComponent<PlayerSounds>();
    }
    engine::AudioSource* bg = bgSource.Get();
    if (!bg) {
        changeBgVolume = false;
        return;
    }
    // The volume is worked out from the time since the fade began, not added up frame by frame, so
    // its speed does not depend on the frame rate. Half a second into a fade down from 1.0 it is
    // 1.0 - kFadeRate * 0.5.
    const float elapsed = GetEngine().GetTime().SinceStart() - fadeStartTime;
    // Equal start and final volumes count as going up, and the fade then finishes on its first
    // step.
    const bool goingDown = startVolume > finalVolume;
    const float v =
        goingDown ? startVolume - kFadeRate * elapsed : startVolume + kFadeRate * elapsed;
    const bool reached = goingDown ? v <= finalVolume : v >= finalVolume;
    // A long frame can overshoot the target, so the last step sets exactly the final volume.
    const float set = reached ? finalVolume : v;
    bg->volume = set;
    // The car's engine gets the same value as the music, not a share of its own volume.
    if (PlayerSounds* car = playerEngineSound.Get())
        car->UpdatePlayerEngineVolume(set);
    if (reached)
        changeBgVolume = false;
}

void SoundManager::OnFrame() {
    if (changeBgVolume && !ClockPaused())
        FadeStep();
}

// --- adverts --------------------------------------------------------------------------

void SoundManager::PauseForAdvert() {
    // Only the first of nested adverts saves the volume and silences the game. Saving again on the
    // second would store 0, and the sound would not come back.
    if (advertPauses++ > 0)
        return;
    if (engine::AudioSystem* audio = engine::AudioSystem::Current()) {
        volumeBeforeAdvert = audio->MasterVolume();
        audio->SetMasterVolume(0.0f);
    }
}

void SoundManager::ResumeAfterAdvert() {
    // A resume without a pause is ignored, which keeps the count from dropping below zero. With
    // two adverts open, the first resume leaves the game silent and the second restores the
    // volume.
    if (advertPauses == 0 || --advertPauses > 0)
        return;
    if (engine::AudioSystem* audio = engine::AudioSystem::Current())
        audio->SetMasterVolume(volumeBeforeAdvert);
}

void SoundManager::Describe(engine::TypeBuilder& b) {
    b.Field<&SoundManager::reachedMileStone>("reachedMileStone")
        .Field<&SoundManager::missionCompleted>("missionCompleted")
        .Field<&SoundManager::pickupBackwash>("pickupBackwash")
        .Field<&SoundManager::pickupCoin>("pickupCoin")
        .Field<&SoundManager::nitroStartClip>("nitroStartClip")
        .Field<&SoundManager::bang>("bang")
        .Field<&SoundManager::engineLoop>("engineLoop")
        .Field<&SoundManager::metersGood>("metersGood")
        .Field<&SoundManager::backToNormal>("backToNormal")
        .Field<&SoundManager::musicMainMenu>("musicMainMenu")
        .Field<&SoundManager::click>("click")
        .Field<&SoundManager::timeOutClip>("timeOutClip")
        .Field<&SoundManager::ingameMusic>("ingameMusic")
        .Field<&SoundManager::offGameBaseVolume>("offGameBaseVolume")
        .Field<&SoundManager::fxSources>("fxSources")
        .Field<&SoundManager::gameSoundsSources>("gameSoundsSources")
        .Field<&SoundManager::interfaceSources>("interfaceSources")
        .Field<&SoundManager::gameSourcesNumber>("gameSourcesNumber")
        .Field<&SoundManager::fxSourcesNum>("fxSourcesNum")
        .Field<&SoundManager::musicSource>("musicSource")
        .Field<&SoundManager::jingleSource>("jingleSource")
        .Field<&SoundManager::endingTimeSource>("endingTimeSource")
        .Field<&SoundManager::bgSource>("bgSource")
        .Field<&SoundManager::bonusSource>("bonusSource")
        .Field<&SoundManager::metersSource>("metersSource")
        .Field<&SoundManager::pauseMusic>("pauseMusic")
        .Field<&SoundManager::useLevelRootToFindSources>("useLevelRootToFindSources")
        .Field<&SoundManager::musicTgl>("musicTgl")
        .Field<&SoundManager::soundTgl>("soundTgl");
    b.Message<&SoundManager::OnPause>("OnPause");
    b.Message<&SoundManager::OnResume>("OnResume");
    b.Message<&SoundManager::PlayerIsDead>("PlayerIsDead");
    b.Message<&SoundManager::ToggleMusicOnOff>("ToggleMusicOnOff");
    b.Message<&SoundManager::ToggleSoundsOnOff>("ToggleSoundsOnOff");
}

// --- PlaySound ------------------------------------------------------------------------

void PlaySound::OnEnable() {
    // With the sounds off the source is not started at all, so switching them on later does not
    // reveal it midway. With no manager in the scene it plays.
    const SoundManager* manager = SoundManager::FindInstance();
    if (manager && !manager->soundsOn)
        return;
    if (engine::AudioSource* s = Object().FindComponent<engine::AudioSource>())
        s->Play();
}

} // namespace game
