/*
 * Stands in for the advertising platform by queueing the callbacks it is handed instead of calling
 * them: start requests and interstitial loads wait in two deques until the matching Answer method
 * pops one. Adverts belong to whoever receives them, while the platform keeps plain pointers and
 * counters that the adverts update through a reference back to it, so it must outlive the adverts
 * it made. A test reads the public members to see what was asked for, then moves things on by
 * answering, closing the shown interstitial or making shows fail.
 */
#pragma once
// An advert network whose every answer the test gives, when it chooses: for the advert
// controller's states, retries and pauses, frame by frame.

#include "engine/services/advertising.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lanefire::test {

class ScriptedAdverts final : public engine::AdvertisingPlatform {
public:
    class Banner final : public engine::BannerAd {
    public:
        explicit Banner(ScriptedAdverts& owner)
            : owner_(owner) {
            ++owner_.bannersMade;
        }
        // Clears the platform's pointer so that AnswerBanner stops at its assertion once the
        // banner is gone, instead of calling a destroyed object.
        ~Banner() override { owner_.banner = nullptr; }
        void Load(const engine::AdRequest&) override { ++owner_.bannerLoads; }
        void Show() override { visible_ = true; }
        void Hide() override { visible_ = false; }
        bool IsVisible() const override { return visible_; }
        engine::BannerSize Size() const override { return {1280, 60}; }

    private:
        ScriptedAdverts& owner_;
        bool visible_ = false;
    };

    class Interstitial final : public engine::InterstitialAd {
    public:
        explicit Interstitial(ScriptedAdverts& owner)
            : owner_(owner) {
            ++owner_.interstitialsAlive;
        }
        ~Interstitial() override {
            --owner_.interstitialsAlive;
            // An interstitial can be destroyed while another is on the screen, so the pointer is
            // cleared only when it names this one.
            if (owner_.shown == this)
                owner_.shown = nullptr;
        }
        bool CanShow() const override { return !used_; }
        void Show() override {
            // Spent before the outcome is known: a refused show uses the advert up too, and
            // CanShow is already false inside the callbacks.
            used_ = true;
            if (owner_.refuseToShow) {
                if (events.failedToShow)
                    events.failedToShow({0, "The advert cannot be drawn"});
                return;
            }
            // Both are set before the event, so a handler of opened already finds the advert
            // showing.
            showing_ = true;
            owner_.shown = this;
            if (events.opened)
                events.opened();
        }
        bool IsShowing() const override { return showing_; }
        /// The player closes it.
        void Close() {
            showing_ = false;
            if (events.closed)
                events.closed();
        }

    private:
        ScriptedAdverts& owner_;
        bool used_ = false;
        bool showing_ = false;
    };

    engine::AdRequestSettings settings;
    std::deque<StartDone> starts;
    std::deque<InterstitialLoaded> interstitialLoads;
    Banner* banner = nullptr;
    Interstitial* shown = nullptr;
    int bannersMade = 0;
    int bannerLoads = 0;
    int interstitialsAlive = 0;
    /// Shows fail, as when the advert cannot be drawn.
    bool refuseToShow = false;

    void SetRequestSettings(const engine::AdRequestSettings& s) override { settings = s; }
    void Start(StartDone done) override { starts.push_back(std::move(done)); }
    std::unique_ptr<engine::BannerAd> CreateBanner(std::string_view, engine::BannerSize,
                                                   engine::BannerEdge) override {
        auto made = std::make_unique<Banner>(*this);
        banner = made.get();
        return made;
    }
    void LoadInterstitial(std::string_view, const engine::AdRequest&,
                          InterstitialLoaded done) override {
        interstitialLoads.push_back(std::move(done));
    }
    /// Called while the inspector is open, before it closes again.
    std::function<void()> inspectorOpened;
    void OpenInspector(InspectorClosed closed) override {
        if (inspectorOpened)
            inspectorOpened();
        closed(nullptr);
    }

    /// Answers the oldest start.
    void AnswerStart(bool ok) {
        ASSERT_FALSE(starts.empty());
        // Taken off the queue before it is called, so a callback that asks to start again simply
        // appends a new entry.
        StartDone done = std::move(starts.front());
        starts.pop_front();
        const engine::AdStartStatus status;
        // A failed start is told by a null status. The status lives on this stack frame, so a
        // callback must copy what it wants to keep.
        done(ok ? &status : nullptr);
    }
    /// Answers the banner's last load.
    void AnswerBanner(bool ok) {
        ASSERT_NE(banner, nullptr);
        if (ok)
            banner->loaded();
        else
            banner->failedToLoad({2, "Network error: the request timed out"});
    }
    /// Answers the oldest interstitial load (the newest with `newest`).
    void AnswerInterstitial(bool ok, bool newest = false) {
        ASSERT_FALSE(interstitialLoads.empty());
        InterstitialLoaded done =
            std::move(newest ? interstitialLoads.back() : interstitialLoads.front());
        if (newest)
            interstitialLoads.pop_back();
        else
            interstitialLoads.pop_front();
        // The callback gets either an advert or an error, never both, and the error lasts only for
        // the call.
        const engine::AdError error{3, "No fill: no advert to show for this request"};
        if (ok)
            done(std::make_unique<Interstitial>(*this), nullptr);
        else
            done(nullptr, &error);
    }
};

} // namespace lanefire::test
