#include "game/game.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/resources.hpp"
#include "engine/services/services_registration.hpp"
#include "engine/ui/ui_registration.hpp"
#include "game/audio/player_sounds.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/audio/sounds.hpp"
#include "game/core/finite_state_machine.hpp"
#include "game/core/time_manager.hpp"
#include "game/data/car_customizations.hpp"
#include "game/services/date_check.hpp"
#include "game/services/game_services_menu.hpp"
#include "game/services/google_admob_controller.hpp"
#include "game/services/service_settings.hpp"
#include "game/session/configurations.hpp"
#include "game/session/game_core.hpp"
#include "game/session/game_initializer.hpp"
#include "game/session/game_play.hpp"
#include "game/session/menu_race_link.hpp"
#include "game/stunt/anim_controller.hpp"
#include "game/stunt/car_collider.hpp"
#include "game/stunt/change_sorting_order.hpp"
#include "game/stunt/crash_sensor.hpp"
#include "game/stunt/disable_anim.hpp"
#include "game/stunt/engine_sound_manager.hpp"
#include "game/stunt/motorbike_controller.hpp"
#include "game/stunt/my_ui.hpp"
#include "game/stunt/offset_scroller.hpp"
#include "game/stunt/rotation.hpp"
#include "game/stunt/rotation_around.hpp"
#include "game/stunt/selecions_managerr.hpp"
#include "game/stunt/smooth_follow_2d.hpp"
#include "game/stunt/splash_loader.hpp"
#include "game/stunt/sticker_set.hpp"
#include "game/stunt/stone_creator.hpp"
#include "game/stunt/stunt_autopilot.hpp"
#include "game/stunt/stunt_cameras.hpp"
#include "game/stunt/stunt_manager.hpp"
#include "game/stunt/stunt_readouts.hpp"
#include "game/stunt/stunt_trigger.hpp"
#include "game/stunt/vibration.hpp"
#include "game/track/branch_node.hpp"
#include "game/track/checkpoint.hpp"
#include "game/track/endless_block.hpp"
#include "game/track/endless_player.hpp"
#include "game/track/endless_track.hpp"
#include "game/track/endless_track_internal.hpp"
#include "game/track/level_manager.hpp"
#include "game/track/level_object.hpp"
#include "game/track/mark.hpp"
#include "game/track/mark_manager.hpp"
#include "game/track/road_works.hpp"
#include "game/track/track.hpp"
#include "game/track/track_controller.hpp"
#include "game/tween/arrive_on_show.hpp"
#include "game/tween/move_helper_gen.hpp"
#include "game/tween/rotate_helper.hpp"
#include "game/tween/scale_helper2.hpp"
#include "game/ui/car_customize_manager.hpp"
#include "game/ui/car_preview.hpp"
#include "game/ui/car_upgrade_item.hpp"
#include "game/ui/custom_panel.hpp"
#include "game/ui/custom_toggle.hpp"
#include "game/ui/exit_panel.hpp"
#include "game/ui/focus_frame.hpp"
#include "game/ui/focus_on_show.hpp"
#include "game/ui/game_over_item.hpp"
#include "game/ui/game_over_page.hpp"
#include "game/ui/garage_camera.hpp"
#include "game/ui/in_game_ui_page.hpp"
#include "game/ui/landing_page.hpp"
#include "game/ui/mini_time_trial_timer.hpp"
#include "game/ui/mini_timer.hpp"
#include "game/ui/more_panels.hpp"
#include "game/ui/multi_mode_ui.hpp"
#include "game/ui/popups_man.hpp"
#include "game/ui/spin_manager.hpp"
#include "game/ui/ui_daily_bonus_page.hpp"
#include "game/ui/ui_garage_page.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/vehicles/autopilot.hpp"
#include "game/vehicles/bonus_activity.hpp"
#include "game/vehicles/booster.hpp"
#include "game/vehicles/driving_controls.hpp"
#include "game/vehicles/effect_activity.hpp"
#include "game/vehicles/explosion_actuate.hpp"
#include "game/vehicles/follow_player.hpp"
#include "game/vehicles/objects_pool.hpp"
#include "game/vehicles/opponent_movement.hpp"
#include "game/vehicles/player_effects.hpp"
#include "game/vehicles/player_movement.hpp"
#include "game/vehicles/player_shadow.hpp"
#include "game/vehicles/player_wheels_rotation.hpp"
#include "game/vehicles/rival_car.hpp"
#include "game/vehicles/road_sheet_behaviour.hpp"
#include "game/vehicles/shield_movem.hpp"
#include "game/vehicles/spawn_manager.hpp"
#include "game/vehicles/spawnable_object.hpp"

namespace game {

void RegisterComponents() {
    using engine::ComponentRegistry;
    // Clocks and state machines.
    ComponentRegistry::Register<TimeManager>();
    ComponentRegistry::Register<FiniteStateMachine>();
    // Race session.
    ComponentRegistry::Register<GamePlay>();
    ComponentRegistry::Register<GameCore>();
    ComponentRegistry::Register<GameInitializer>();
    ComponentRegistry::Register<MenuRaceLink>();
    // Track.
    ComponentRegistry::Register<LevelManager>();
    ComponentRegistry::Register<LevelObject>();
    ComponentRegistry::Register<MovingLevelObject>();
    ComponentRegistry::Register<EndlessTrack>();
    ComponentRegistry::Register<EndlessPlayer>();
    ComponentRegistry::Register<EndlessBlock>();
    ComponentRegistry::Register<EndlessBlockLink>();
    ComponentRegistry::Register<EndlessObject>();
    ComponentRegistry::Register<RoadWorks>();
    ComponentRegistry::Register<EndlessTrackInternal>();
    ComponentRegistry::Register<TrackController>();
    ComponentRegistry::Register<Checkpoint>();
    ComponentRegistry::Register<Mark>();
    ComponentRegistry::Register<MarkManager>();
    ComponentRegistry::Register<BranchNode>();
    ComponentRegistry::Register<Track>();
    // Vehicles.
    ComponentRegistry::Register<PlayerMovement>();
    ComponentRegistry::Register<DrivingControls>();
    ComponentRegistry::Register<FollowPlayer>();
    ComponentRegistry::Register<SpawnManager>();
    ComponentRegistry::Register<SpawnableObjectType>();
    ComponentRegistry::Register<OpponentMovement>();
    ComponentRegistry::Register<RoadSheetBehaviour>();
    ComponentRegistry::Register<ObjectsPool>();
    ComponentRegistry::Register<EffectActivity>();
    ComponentRegistry::Register<Autopilot>();
    ComponentRegistry::Register<PlayerWheelsRotation>();
    ComponentRegistry::Register<PlayerShadow>();
    ComponentRegistry::Register<BonusActivity>();
    ComponentRegistry::Register<PlayerEffects>();
    ComponentRegistry::Register<ShieldMovem>();
    ComponentRegistry::Register<Booster>();
    ComponentRegistry::Register<ExplosionActuate>();
    ComponentRegistry::Register<RivalCar>();
    // Front end and audio.
    ComponentRegistry::Register<InGameUIPage>();
    ComponentRegistry::Register<MiniTimer>();
    ComponentRegistry::Register<MiniTimeTrialTimer>();
    ComponentRegistry::Register<GameOverPage>();
    ComponentRegistry::Register<GameOverItem>();
    ComponentRegistry::Register<UIManager>();
    ComponentRegistry::Register<LandingPage>();
    ComponentRegistry::Register<MorePanels>();
    ComponentRegistry::Register<PopupsMan>();
    ComponentRegistry::Register<ExitPanel>();
    ComponentRegistry::Register<CustomPanel>();
    ComponentRegistry::Register<CustomToggle>();
    ComponentRegistry::Register<FocusOnShow>();
    ComponentRegistry::Register<FocusFrame>();
    ComponentRegistry::Register<UIGaragePage>();
    ComponentRegistry::Register<CarPreview>();
    ComponentRegistry::Register<GarageCamera>();
    ComponentRegistry::Register<SpinManager>();
    ComponentRegistry::Register<SpinPart>();
    ComponentRegistry::Register<AnimationList>();
    ComponentRegistry::Register<PointCollider>();
    ComponentRegistry::Register<EndRewardObject>();
    ComponentRegistry::Register<UIDailyBonusPage>();
    ComponentRegistry::Register<DailyBonusItem>();
    ComponentRegistry::Register<CarCustomizeManager>();
    ComponentRegistry::Register<UICarCustomizeItem>();
    ComponentRegistry::Register<UICarUpgradeItem>();
    ComponentRegistry::Register<UILinkCarUpgradeItem>();
    ComponentRegistry::Register<MultiModeUI>();
    ComponentRegistry::Register<SearchPlayer>();
    ComponentRegistry::Register<UIPlayerInfoMul>();
    ComponentRegistry::Register<UIPlayerBarMult>();
    ComponentRegistry::Register<SoundManager>();
    ComponentRegistry::Register<PlaySound>();
    ComponentRegistry::Register<PlayerSounds>();
    ComponentRegistry::Register<CarCustomizations>();
    // Adverts and game services.
    ComponentRegistry::Register<GoogleAdMobController>();
    ComponentRegistry::Register<dateCheck>();
    ComponentRegistry::Register<GameServicesMenu>();
    // Stunt levels.
    ComponentRegistry::Register<StuntManager>();
    ComponentRegistry::Register<CarCollider>();
    ComponentRegistry::Register<MotorbikeController>();
    ComponentRegistry::Register<EngineSoundManager>();
    ComponentRegistry::Register<MyUI>();
    ComponentRegistry::Register<SelecionsManagerr>();
    ComponentRegistry::Register<SplashLoader>();
    ComponentRegistry::Register<sounds>();
    ComponentRegistry::Register<StuntTrigger>();
    ComponentRegistry::Register<CrashSensor>();
    ComponentRegistry::Register<SmoothFollow2D>();
    ComponentRegistry::Register<animController>();
    ComponentRegistry::Register<vibration>();
    ComponentRegistry::Register<Rotation>();
    ComponentRegistry::Register<Rotate>();
    ComponentRegistry::Register<RotationAround>();
    ComponentRegistry::Register<StoneCreator>();
    ComponentRegistry::Register<OffsetScroller>();
    ComponentRegistry::Register<ChangeSortingOrder>();
    ComponentRegistry::Register<DisableAnim>();
    ComponentRegistry::Register<StuntAutopilot>();
    ComponentRegistry::Register<LookAround>();
    ComponentRegistry::Register<HelicopterCamera>();
    ComponentRegistry::Register<CameraOrbit>();
    ComponentRegistry::Register<TouchCameraRotation>();
    ComponentRegistry::Register<MotorDetails>();
    ComponentRegistry::Register<FPSDisplay>();
    ComponentRegistry::Register<StickerSet>();
    // Tween helpers.
    ComponentRegistry::Register<MoveHelperGen>();
    ComponentRegistry::Register<ScaleHelper2>();
    ComponentRegistry::Register<ArriveOnShow>();
    ComponentRegistry::Register<RotateHelper>();
    // Data assets named by scene files.
    engine::Resources::RegisterType<Configurations>();
    engine::Resources::RegisterType<ServiceSettings>();
}

void Setup(engine::Engine& engine) {
    for (const char* tag : kTags)
        engine.Tags().Add(tag);
    for (const LayerName& layer : kLayers)
        engine.Layers().SetName(layer.index, layer.name);
    // The game's scenes hold cameras, meshes and sound sources: they load the same with or
    // without a renderer or a sound system (headless tests).
    engine::RegisterRenderTypes(engine);
    engine::RegisterAudioTypes();
    engine::RegisterUiTypes(engine);
    engine::RegisterServiceTypes(engine);
    RegisterComponents();
}

} // namespace game
