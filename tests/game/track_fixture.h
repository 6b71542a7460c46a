#pragma once
// Track elements on the real game scene: the playground booted (the race started or not),
// elements built by content's builders away from the start area, the racers found, moved and
// watched frame by frame.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "content/track_prefabs.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerMovement.h"
#include "game/track/PlatScript.h"
#include "scene_fixture.h"

class TrackTest : public GameSceneTest {
protected:
    static constexpr float kX = 40.0f;  // away from the start area

    // The playground with the race started and a few frames run, so the racers stand ready.
    void BootRace(std::uint32_t seed = 7) {
        Boot(seed);
        engine.FindObjectOfType<GameManager>()->StartLevel();
        Frames(5);
    }

    // The element `build` fills, on a new object at `at`.
    eng::GameObject& Place(const std::string& name,
                           const std::function<void(eng::GameObject&)>& build,
                           glm::vec3 at = glm::vec3(0.0f)) {
        return content::MakeTrackElement(engine, name, build, at);
    }
    // The element a content builder makes from `layout`, `edit` applied to its component before
    // the element sets itself up.
    template <class T, class Layout>
    T& Place(const std::string& name, T& (*build)(eng::GameObject&, const Layout&),
             const Layout& layout, glm::vec3 at = glm::vec3(0.0f),
             const std::type_identity_t<std::function<void(T&)>>& edit = {}) {
        eng::GameObject& o = Place(
            name,
            [&](eng::GameObject& r) {
                T& element = build(r, layout);
                if (edit) edit(element);
            },
            at);
        return *o.template GetComponent<T>();
    }
    // A platform from `layout`, `edit` applied before it sets itself up.
    PlatScript& PlacePlatform(const std::string& name, const content::PlatformLayout& layout,
                              glm::vec3 at, const std::function<void(PlatScript&)>& edit = {}) {
        return Place(name, content::BuildPlatform, layout, at, edit);
    }
    // A platform with no rings: only a floor to stand, land and walk on.
    static content::PlatformLayout BareFloor() {
        content::PlatformLayout layout;
        layout.rings.count = 0;
        return layout;
    }

    // Steps one frame at a time until `done` holds, `maxFrames` at the most; `done` is asked
    // before each frame and after the last.
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    // The racers of the playground.
    static eng::GameObject& Player() { return *GameManager::Player; }
    static eng::GameObject& Bot(int i) {
        return *(i == 0   ? GameManager::Ennemy
                 : i == 1 ? GameManager::Ennemy1
                          : GameManager::Ennemy2);
    }
    static PlayerMovement& Movement(eng::GameObject& racer) {
        return *racer.GetComponent<PlayerMovement>();
    }
    static eng::Collider& ColliderOf(eng::GameObject& racer) {
        return *racer.GetComponent<eng::Collider>();
    }
    // Sizes the racer to `scale` and stands it at (x, z) on a floor at height 0.
    static void PutOnFloor(eng::GameObject& racer, float x, float z, float scale) {
        racer.transform().SetLocalScale(glm::vec3(scale));
        racer.transform().SetPosition({x, 0.8f * scale / 0.6f, z});
    }
    static void FaceForward(eng::GameObject& racer) {
        racer.transform().SetRotation(glm::quat(1, 0, 0, 0));
    }
    // Moves the racer to (x, z) at the height it has: one step, no fall.
    static void StepTo(eng::GameObject& racer, float x, float z) {
        const float y = racer.transform().Position().y;
        racer.transform().SetPosition({x, y, z});
    }
    static void StepTo(eng::GameObject& racer, float z) {
        StepTo(racer, racer.transform().Position().x, z);
    }
    // Where the racer last stood and where it stands now, by the platform's name.
    static bool LastOn(const PlayerMovement& pm, const std::string& platform) {
        return pm.lastPlat && pm.lastPlat->gameObject().name() == platform;
    }
    static bool StandsOn(const PlayerMovement& pm, const std::string& platform) {
        return pm.platScr && pm.platScr->gameObject().name() == platform;
    }
};

// The track fixture with the race already running when each test starts.
class TrackRaceTest : public TrackTest {
protected:
    void SetUp() override {
        TrackTest::SetUp();
        BootRace();
    }
};
