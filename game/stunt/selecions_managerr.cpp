/*
 * Runs the menu screens of the stunt mode, the vehicle choice and the level choice, with one
 * component that asks InScene which of them it is in. OnCreate and OnStart bring the stored
 * progress, the kept display and the buttons into line; after that the button messages drive it.
 * Choosing a vehicle stores its number and loads the level scene, and choosing a level stores its
 * number and loads that level after a short wait. Ownership, balance and unlocked levels live in
 * the preferences, so they are read again whenever they are needed, while counter and counter2
 * hold the vehicle and page on view.
 */
#include "game/stunt/selecions_managerr.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween_system.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scrollbar.hpp"
#include "engine/ui/text.hpp"
#include "game/services/date_check.hpp"
#include "game/stunt/my_ui.hpp"
#include "game/stunt/stunt_prefs.hpp"
#include "game/tween/scale_helper2.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace game {

namespace prefs = stunt_prefs;

namespace {

constexpr std::size_t kStatRows = 5;

// Gives null for a null parent as well as for a missing child, so calls can be nested:
// ChildOf(ChildOf(row, s), 0) is null if either step is absent, and Show accepts that null.
engine::SceneObject* ChildOf(engine::SceneObject* parent, std::size_t index) {
    if (!parent || index >= parent->GetTransform().ChildCount())
        return nullptr;
    return &parent->GetTransform().Child(index);
}

void Show(engine::SceneObject* object, bool shown) {
    if (object)
        object->SetActive(shown);
}

// A whole decimal name, or -1.
std::int32_t NumberOf(std::string_view name) {
    std::int32_t n = -1;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The whole name has to be used up: "12" gives 12, while "12a", an empty name, a number too
    // large for 32 bits and "-5" all give -1. Callers can therefore test for a negative result
    // alone.
    return error == std::errc() && end == name.data() + name.size() && n >= 0 ? n : -1;
}

engine::SceneManager* Scenes(engine::Engine& engine) {
    return engine.GetService<engine::SceneManager>();
}

} // namespace

// The price is the name of a scene object, the first child of the lock's first child: a grandchild
// named "300" means 300 stars. Renaming it in the scene changes the price, and a name that is not
// a number leaves the lock without one (-1).
std::int32_t SelecionsManagerr::PriceOf(const engine::SceneObject& lock) {
    const engine::Transform& t = lock.GetTransform();
    if (t.ChildCount() == 0 || t.Child(0).GetTransform().ChildCount() == 0)
        return -1;
    return NumberOf(t.Child(0).GetTransform().Child(0).Name());
}

// Two straight lines with a jump at level 18: level 17 gives 0.34 - 0.002 = 0.338 and level 18
// gives 0.36 + 0.04 = 0.40. Level 0 gives -0.002 and levels above 48 exceed 1;
// tweenOnUpdateCallBack3 clamps both to the bar's range.
float SelecionsManagerr::ScrollTarget(std::int32_t level) {
    return level < 18 ? static_cast<float>(level) * 0.02f - 0.002f
                      : static_cast<float>(level) * 0.02f + 0.04f;
}

bool SelecionsManagerr::InScene(const char* scene) const {
    const engine::SceneManager* scenes = GetEngine().GetService<engine::SceneManager>();
    return (scenes ? scenes->ActiveSceneName() : GetEngine().ActiveScene().Name()) == scene;
}

engine::SceneObject* SelecionsManagerr::Pressed() const {
    const engine::EventSystem* events = GetEngine().GetService<engine::EventSystem>();
    return events ? events->Selected() : nullptr;
}

void SelecionsManagerr::OnCreate() {
    instance_ = this;
    prefs::Set(prefs::kFirstVehicleOwned, 1);
    // Play loads the scene for this number, so it gets level 0 until LoadLevel stores another.
    prefs::Set(prefs::kBgNumber, 0);
    prefs::Set(prefs::kSad, 0);
    if (InScene(kLevelScene) && prefs::Get(prefs::kMyAd) == 1) {
        // Cleared before it is asked for, so an owed advert is asked for once.
        prefs::Set(prefs::kMyAd, 0);
        if (dateCheck* gate = dateCheck::instance())
            gate->CheckAndShowAd();
    }
}

void SelecionsManagerr::OnDestroy() {
    // Another copy may have registered itself in its OnCreate before this one is destroyed;
    // clearing without the check would drop that newer instance.
    if (instance_.Get() == this)
        instance_ = nullptr;
}

void SelecionsManagerr::OnStart() {
    // Pausing a level stops game time, and the page slides run on game time: with a scale left at
    // 0 they would not move.
    GetEngine().GetTime().SetTimeScale(1.0f);
    ShowBalance();
    // Rating marks: slot 0 always, then a random run of the others.
    for (const auto& button : SelectionButtons) {
        // Child 1 of a selection button is its rating row; each child of the row is a slot whose
        // own child 0 is the mark. All marks but the first are cleared before the random run is
        // shown, so marks left on in the scene do not add to it.
        engine::SceneObject* row = ChildOf(button.Get(), 1);
        if (!row)
            continue;
        Show(row, true);
        const std::size_t slots = row->GetTransform().ChildCount();
        for (std::size_t s = 1; s < slots; ++s)
            Show(ChildOf(ChildOf(row, s), 0), false);
        if (slots < 2)
            continue;
        const int marks = GetEngine().Rng().Range(1, static_cast<int>(slots));
        for (int s = 0; s < marks; ++s)
            Show(ChildOf(ChildOf(row, static_cast<std::size_t>(s)), 0), true);
    }
    if (InScene(kVehicleScene)) {
        DrawSpecs();
        counter = 0;
        ShowCar();
        SetShown(LeftBtn, false);
        SetShown(RightBtn, Cars.size() > 1);
        checkLock();
    }
    ResetDisplay();
    // Has to follow the rating loop above, which shows every row: this call hides the rows of the
    // locked buttons again.
    SetupSelectionButtons();
    if (InScene(kLevelScene))
        SetupLevelButtons();
}

// The display outlives scene loads, so panels, shot count and the end flag from the last level
// would still be there in the menu. Without a display there is nothing to reset.
void SelecionsManagerr::ResetDisplay() {
    MyUI* ui = MyUI::Instance();
    if (!ui)
        return;
    ui->counter = 0;
    SetShown(ui->PausePanel, false);
    SetShown(ui->FailedPanel, false);
    SetShown(ui->CompletedPanel, false);
    ui->isEnd = false;
    SetShown(ui->timerObj, false);
    SetShown(ui->nitroObj, false);
    ui->nitroCounter = MyUI::kStartShots;
    ui->ControllerOff();
}

void SelecionsManagerr::SetupSelectionButtons() {
    Locks.clear();
    for (std::size_t j = 0; j < SelectionButtons.size(); ++j) {
        engine::SceneObject* button = SelectionButtons[j].Get();
        if (!button)
            continue;
        // LoadLevel reads the level back from the pressed button's name, so the name is the index
        // from 0, whatever text the button shows.
        button->SetName(std::to_string(j));
        // Counting may be shorter than the button list; buttons past its end keep the text the
        // scene gave them.
        if (j < Counting.size())
            if (engine::SceneObject* number = ChildOf(button, 0))
                if (auto* text = number->FindComponent<engine::Text>())
                    text->text = Counting[j];
        Locks.emplace_back(ChildOf(button, 2));
    }
    // Everything is locked first and then opened up to the stored count, so the result does not
    // depend on how the scene was saved. A button shows either its lock (child 2) or its rating
    // row (child 1).
    for (std::size_t j = 0; j < Locks.size(); ++j) {
        SetShown(Locks[j], true);
        Show(ChildOf(SelectionButtons[j].Get(), 1), false);
    }
    const std::int32_t completed = prefs::Get(prefs::kLevelsCompleted);
    // The bound is inclusive, because the level after the last completed one is open too: with 2
    // completed, buttons 0, 1 and 2 are opened.
    for (std::int32_t j = 0; j <= completed && static_cast<std::size_t>(j) < Locks.size(); ++j) {
        SetShown(Locks[static_cast<std::size_t>(j)], false);
        Show(ChildOf(SelectionButtons[static_cast<std::size_t>(j)].Get(), 1), true);
    }
}

void SelecionsManagerr::SetupLevelButtons() {
    // The list holds the lock overlays, not the buttons; the button is the overlay's parent.
    // Hiding an overlay therefore opens a level and leaves its button visible.
    auto buttonOf = [this](std::size_t j) -> engine::SceneObject* {
        engine::SceneObject* overlay = LevelsbUttons[j].Get();
        return overlay ? overlay->GetTransform().Parent() : nullptr;
    };
    auto pulse = [](engine::SceneObject* button, bool on) {
        if (button)
            if (auto* helper = button->FindComponent<ScaleHelper2>())
                helper->SetEnabled(on);
    };
    for (std::size_t j = 0; j < LevelsbUttons.size(); ++j) {
        engine::SceneObject* button = buttonOf(j);
        if (engine::SceneObject* number = ChildOf(button, 1))
            if (auto* text = number->FindComponent<engine::Text>())
                text->text = std::to_string(j + 1);
        Show(ChildOf(button, 4), false);
    }
    // The stored value is the highest open level, counted from 0. With 3, the overlays of levels 0
    // to 3 are hidden and level 3, labelled "4", is the next one to ride: it alone gets the pulse,
    // the picture text and child 4 further down.
    const std::int32_t open = prefs::Get(prefs::kLocked);
    for (std::int32_t j = 0; j <= open && static_cast<std::size_t>(j) < LevelsbUttons.size(); ++j) {
        SetShown(LevelsbUttons[static_cast<std::size_t>(j)], false);
        engine::SceneObject* button = buttonOf(static_cast<std::size_t>(j));
        pulse(button, false);
        Show(ChildOf(button, 4), false);
    }
    if (open < 0 || static_cast<std::size_t>(open) >= LevelsbUttons.size()) {
        ShowPage(0); // every level open: none is next
        return;
    }
    engine::SceneObject* next = buttonOf(static_cast<std::size_t>(open));
    // The pages open on the one holding the next level, not always on the first.
    std::int32_t page = 0;
    // A page is recognised as the parent of the next level's button. If no group matches, the
    // first page is shown.
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (next && groups[g].Get() == next->GetTransform().Parent())
            page = static_cast<std::int32_t>(g);
    ShowPage(page);
    if (engine::SceneObject* picture = ChildOf(next, 2))
        if (auto* text = picture->FindComponent<engine::Text>())
            text->text = unlockedImage;
    pulse(next, true);
    Show(ChildOf(next, 4), true);
}

// Puts the pages in place without a slide and sets counter2, which the arrow handlers go on from.
// With page 1 of three, group 0 waits at -kPageSlide, group 1 stands at 0 and group 2 waits at
// kPageSlide; only group 1 is active.
void SelecionsManagerr::ShowPage(std::int32_t page) {
    counter2 = page;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        engine::SceneObject* group = groups[g].Get();
        if (!group)
            continue;
        const auto at = static_cast<std::int32_t>(g);
        group->SetActive(at == page);
        if (auto* rect = group->FindComponent<engine::RectTransform>())
            rect->anchoredPosition = {at == page ? 0.0f : (at < page ? -kPageSlide : kPageSlide),
                                      0.0f};
    }
    SetShown(left2, page > 0);
    SetShown(right2, static_cast<std::size_t>(page) + 1 < groups.size());
}

void SelecionsManagerr::OnEnable() {
    if (!InScene(kLevelScene))
        return;
    // Set at once, so the bar already stands at its starting value of 1 before the tween's first
    // update. Without a tween system it stays there.
    tweenOnUpdateCallBack3(1.0f);
    engine::TweenSystem* tweens = engine::TweenSystem::Current();
    if (!tweens)
        return;
    engine::TweenOptions options;
    options.duration = 2.0f;
    options.ease = engine::EaseType::Linear;
    // The tween runs from 1 to the place of the highest open level over 2 s and delivers each
    // value by message name, so the name here must match the one registered in Describe.
    tweens->ValueTo(Object(), 1.0f, ScrollTarget(prefs::Get(prefs::kLocked)),
                    engine::TweenCall(&Object(), engine::MessageId("tweenOnUpdateCallBack3")),
                    options);
}

void SelecionsManagerr::tweenOnUpdateCallBack3(float value) {
    if (engine::Scrollbar* bar = levelSb.Get())
        bar->SetValue(std::clamp(value, 0.0f, 1.0f));
}

void SelecionsManagerr::ShowBalance() {
    const std::string balance = std::to_string(prefs::Get(prefs::kTotalStar));
    for (const auto* text : {&TotalCoins, &TotalCoins2})
        if (engine::Text* t = text->Get())
            t->text = balance;
}

void SelecionsManagerr::OnFrame() {
    // The level pages' way back: Escape, a controller's B or the phone's back button.
    if (InScene(kLevelScene))
        if (const auto* input = GetEngine().GetService<engine::Input>();
            input && input->BackPressed()) {
            home();
            return;
        }
    if (engine::Text* t = TotalCoins.Get())
        t->text = std::to_string(prefs::Get(prefs::kTotalStar));
    // Checked every frame, so a vehicle that becomes owned while it is on view gets its play
    // button without another press of an arrow.
    if (InScene(kVehicleScene) && Owned(counter)) {
        SetShown(playButton, true);
        HideLocks();
    }
}

// The lock object's name is also the preference key that Unlock sets to 1, so renaming a lock in
// the scene loses its purchase. An empty lock slot counts as owned; for a number outside the list
// only vehicle 0 does.
bool SelecionsManagerr::Owned(std::int32_t vehicle) const {
    if (vehicle < 0 || static_cast<std::size_t>(vehicle) >= CarLocks.size())
        return vehicle == 0;
    const engine::SceneObject* lock = CarLocks[static_cast<std::size_t>(vehicle)].Get();
    return !lock || prefs::Get(lock->Name()) == 1;
}

// The bars are random widths from 0.5 to 1, not data of the vehicle: the same vehicle shows
// different bars each time it comes into view.
void SelecionsManagerr::DrawSpecs() {
    engine::SceneObject* specs = Specs.Get();
    for (std::size_t i = 0; i < kStatRows; ++i)
        if (engine::SceneObject* bar = ChildOf(ChildOf(specs, i), 1))
            bar->GetTransform().SetLocalScale({GetEngine().Rng().Range(0.5f, 1.0f), 1.0f, 1.0f});
}

void SelecionsManagerr::ShowCar() {
    for (const auto& car : Cars)
        SetShown(car, false);
    if (counter >= 0 && static_cast<std::size_t>(counter) < Cars.size())
        SetShown(Cars[static_cast<std::size_t>(counter)], true);
}

// Hides every lock, not just the current one, so checkLock can then show a single lock whichever
// vehicle was on view before.
void SelecionsManagerr::HideLocks() {
    for (const auto& lock : CarLocks)
        SetShown(lock, false);
}

void SelecionsManagerr::checkLock() {
    if (Owned(counter)) {
        SetShown(playButton, true);
        HideLocks();
        return;
    }
    SetShown(playButton, false);
    HideLocks();
    SetShown(CarLocks[static_cast<std::size_t>(counter)], true);
}

void SelecionsManagerr::Right() {
    if (static_cast<std::size_t>(counter) + 1 >= Cars.size())
        return; // the arrow is hidden at the last bike
    SetShown(LeftBtn, true);
    // The new index has to be set before ShowCar and checkLock, which both work from counter. With
    // three vehicles, going from 1 to 2 makes 2 + 1 reach the size, and the right arrow goes.
    ++counter;
    ShowCar();
    if (static_cast<std::size_t>(counter) + 1 >= Cars.size())
        SetShown(RightBtn, false);
    DrawSpecs();
    checkLock();
}

void SelecionsManagerr::Left() {
    if (counter <= 0)
        return; // the arrow is hidden at the first bike
    DrawSpecs();
    SetShown(RightBtn, true);
    --counter;
    ShowCar();
    if (counter <= 0)
        SetShown(LeftBtn, false);
    checkLock();
}

void SelecionsManagerr::Unlock() {
    // The pressed lock; with nothing selected (a key), the shown bike's.
    engine::SceneObject* lock = Pressed();
    // A selected object without a price, such as some other button, is treated like no selection
    // and falls back to the lock of the vehicle on view.
    if (!lock || PriceOf(*lock) < 0) {
        if (counter < 0 || static_cast<std::size_t>(counter) >= CarLocks.size())
            return;
        lock = CarLocks[static_cast<std::size_t>(counter)].Get();
    }
    if (!lock)
        return;
    const std::int32_t price = PriceOf(*lock);
    if (price < 0) {
        engine::log::Error("SelecionsManagerr: the lock \"{}\" has no price", lock->Name());
        return;
    }
    const std::int32_t balance = prefs::Get(prefs::kTotalStar);
    // A balance equal to the price is enough. With a price of 300, a balance of 250 only brings up
    // the message, while 450 buys the vehicle and leaves 150.
    if (balance < price) {
        StartRoutine(ShowFor(NotEnoughCoins));
        return;
    }
    SetShown(playButton, true);
    lock->SetActive(false);
    // This is the key Owned reads, so from here on checkLock and SelectCar accept the vehicle.
    // ShowBalance comes last because it reads the reduced balance back from the preferences.
    prefs::Set(lock->Name(), 1);
    prefs::Set(prefs::kTotalStar, balance - price);
    ShowBalance();
}

engine::Routine SelecionsManagerr::ShowFor(engine::Ref<engine::SceneObject> object) {
    SetShown(object, true);
    co_await engine::WaitSeconds{kMessageSeconds};
    SetShown(object, false);
}

void SelecionsManagerr::SelectCar() {
    if (!Owned(counter))
        return; // the choose button is hidden while the bike is locked
    // Stored before the scene is loaded, since this component belongs to the scene being left.
    prefs::Set(prefs::kCarNumber, counter);
    if (engine::SceneManager* scenes = Scenes(GetEngine()))
        scenes->LoadScene(kLevelScene);
}

void SelecionsManagerr::OpenGarage() {
    SetShown(garage, true);
}

engine::Routine SelecionsManagerr::SlideOut(engine::Ref<engine::SceneObject> group, float x) {
    // The slide starts from where the page stands now, not from a fixed place, so a page caught in
    // the middle of a slide carries on without a jump.
    engine::Vector2 from{};
    if (engine::SceneObject* g = group.Get())
        if (const auto* rect = g->FindComponent<engine::RectTransform>())
            from = rect->anchoredPosition;
    co_await SlideAnchored(group, from, {x, 0.0f}, kPageSeconds);
    // Out of the view: hidden, so it takes no presses and draws nothing.
    if (x != 0.0f)
        SetShown(group, false);
}

void SelecionsManagerr::SlidePage(std::int32_t page, float x) {
    if (page < 0 || static_cast<std::size_t>(page) >= groups.size())
        return;
    engine::SceneObject* group = groups[static_cast<std::size_t>(page)].Get();
    if (!group)
        return;
    // A page coming in was hidden by ShowPage or by an earlier SlideOut, so it has to be active
    // before it moves. A target of 0 brings a page in and leaves it shown; any other target hides
    // it on arrival.
    group->SetActive(true);
    StartRoutine(SlideOut(group, x));
}

void SelecionsManagerr::ClickRight2() {
    if (static_cast<std::size_t>(counter2) + 1 >= groups.size())
        return;
    SetShown(left2, true);
    // The old page is sent off before counter2 changes and the new one is brought in after, so the
    // two SlidePage calls act on different pages. Both slides run side by side as separate
    // routines.
    SlidePage(counter2, kPageSlide);
    ++counter2;
    SlidePage(counter2, 0.0f);
    if (static_cast<std::size_t>(counter2) + 1 >= groups.size())
        SetShown(right2, false);
}

void SelecionsManagerr::ClickLeft2() {
    if (counter2 <= 0)
        return;
    SetShown(right2, true);
    SlidePage(counter2, -kPageSlide);
    --counter2;
    SlidePage(counter2, 0.0f);
    if (counter2 <= 0)
        SetShown(left2, false);
}

void SelecionsManagerr::LoadLevel() {
    engine::SceneObject* button = Pressed();
    // NumberOf gives -1 for a name that is not a number, so a missing button and a wrongly named
    // one end in the same error branch, and button is not null below it.
    const std::int32_t level = button ? NumberOf(button->Name()) : -1;
    if (level < 0 || level >= prefs::kLevelCount) {
        engine::log::Error("SelecionsManagerr: the pressed level button \"{}\" is not a level",
                           button ? button->Name() : std::string("(none)"));
        return;
    }
    if (level > prefs::Get(prefs::kLocked))
        return; // still locked: its overlay takes the press
    if (engine::TweenSystem* tweens = engine::TweenSystem::Current()) {
        engine::TweenOptions options;
        options.duration = 0.5f;
        tweens->PunchScale(*button, {0.3f, 0.3f, 1.0f}, options);
    }
    if (engine::ParticleSystem* effect = clickEffect.Get()) {
        effect->Object().GetTransform().SetPosition(button->GetTransform().Position());
        effect->Play();
    }
    if (engine::AudioSource* sound = clilckSound.Get())
        sound->Play();
    prefs::Set(prefs::kBgNumber, level);
    // Two numberings are stored: kBgNumber and kLevelNumber count from 0, kCurrentLevel from 1.
    // The button named "4" stores 4, 4 and 5.
    prefs::Set(prefs::kLevelNumber, level);
    prefs::Set(prefs::kCurrentLevel, level + 1);
    StartRoutine(loadwait(prefs::LevelScene(level)));
}

// The scene name is taken by value, so the routine owns its text across the wait; a reference to
// the caller's temporary would be gone by then. The delay leaves the punch, particles and sound of
// the press time to play.
engine::Routine SelecionsManagerr::loadwait(std::string scene) {
    co_await engine::WaitSeconds{kLoadDelay};
    if (engine::SceneManager* scenes = Scenes(GetEngine()))
        scenes->LoadScene(scene);
}

void SelecionsManagerr::LockLevelClick() {
    StartRoutine(ShowFor(message));
}

void SelecionsManagerr::Play() {
    SetShown(loading, true);
    // Loads the level stored last in kBgNumber: 0 after OnCreate, or the one LoadLevel picked
    // since.
    if (engine::SceneManager* scenes = Scenes(GetEngine()))
        scenes->LoadScene(prefs::LevelScene(prefs::Get(prefs::kBgNumber)));
}

void SelecionsManagerr::home() {
    if (engine::SceneManager* scenes = Scenes(GetEngine()))
        scenes->LoadScene(kVehicleScene);
}

void SelecionsManagerr::OpenRacer() {
    if (engine::SceneManager* scenes = Scenes(GetEngine()))
        scenes->LoadScene(kRacerScene);
}

void SelecionsManagerr::Describe(engine::TypeBuilder& b) {
    // counter, counter2 and Locks are not bound here because they are worked out at run time, by
    // OnStart, ShowPage and SetupSelectionButtons.
    b.Field<&SelecionsManagerr::Counting>("Counting")
        .Field<&SelecionsManagerr::SelectionButtons>("SelectionButtons")
        .Field<&SelecionsManagerr::TotalCoins>("TotalCoins")
        .Field<&SelecionsManagerr::TotalCoins2>("TotalCoins2")
        .Field<&SelecionsManagerr::message>("message")
        .Field<&SelecionsManagerr::NotEnoughCoins>("NotEnoughCoins")
        .Field<&SelecionsManagerr::garage>("garage")
        .Field<&SelecionsManagerr::Cars>("Cars")
        .Field<&SelecionsManagerr::LeftBtn>("LeftBtn")
        .Field<&SelecionsManagerr::RightBtn>("RightBtn")
        .Field<&SelecionsManagerr::Specs>("Specs")
        .Field<&SelecionsManagerr::CarLocks>("CarLocks")
        .Field<&SelecionsManagerr::playButton>("playButton")
        .Field<&SelecionsManagerr::loading>("loading")
        .Field<&SelecionsManagerr::clickEffect>("clickEffect")
        .Field<&SelecionsManagerr::clilckSound>("clilckSound")
        .Field<&SelecionsManagerr::right2>("right2")
        .Field<&SelecionsManagerr::left2>("left2")
        .Field<&SelecionsManagerr::groups>("groups")
        .Field<&SelecionsManagerr::LevelsbUttons>("LevelsbUttons")
        .Field<&SelecionsManagerr::levelSb>("levelSb")
        .Field<&SelecionsManagerr::unlockedImage>("unlockedImage");
    // These strings are how the methods are reached by name. The tween in OnEnable asks for
    // "tweenOnUpdateCallBack3", so a method renamed in the code should keep its string here.
    b.Message<&SelecionsManagerr::Left>("Left")
        .Message<&SelecionsManagerr::Right>("Right")
        .Message<&SelecionsManagerr::Unlock>("Unlock")
        .Message<&SelecionsManagerr::SelectCar>("SelectCar")
        .Message<&SelecionsManagerr::OpenGarage>("OpenGarage")
        .Message<&SelecionsManagerr::ClickRight2>("ClickRight2")
        .Message<&SelecionsManagerr::ClickLeft2>("ClickLeft2")
        .Message<&SelecionsManagerr::LoadLevel>("LoadLevel")
        .Message<&SelecionsManagerr::LockLevelClick>("LockLevelClick")
        .Message<&SelecionsManagerr::Play>("Play")
        .Message<&SelecionsManagerr::home>("home")
        .Message<&SelecionsManagerr::OpenRacer>("OpenRacer")
        .Message<&SelecionsManagerr::tweenOnUpdateCallBack3>("tweenOnUpdateCallBack3");
}

} // namespace game
