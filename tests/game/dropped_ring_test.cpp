// Dropped rings: flung up, takeable once they lie on a floor, burst by zones.
#include <cmath>
#include <set>

#include "content/prefabs.h"
#include "engine/core/object_pool.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/flow/GameManager.h"
#include "game/rings/TorusLostScript.h"
#include "scene_fixture.h"

namespace {

class DroppedRingTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        Boot();
    }
    eng::GameObject& Drop(glm::vec3 at) {
        return eng::ObjectPool::Of(engine).Spawn(content::DroppedRingPrefab(), at,
                                                 glm::quat(1, 0, 0, 0), GameManager::Junk.get());
    }
    eng::Collider& CapsuleOf(const eng::Ref<eng::GameObject>& racer) {
        return *racer->GetComponents<eng::CapsuleCollider>()[0];
    }
};

TEST_F(DroppedRingTest, EachSpawnFlingsTheRingUpAndSidewaysInARandomDirection) {
    std::set<int> signs;
    for (int i = 0; i < 12; ++i) {
        auto& ring = Drop({-4.0f + 0.7f * static_cast<float>(i), 0.5f, 12.0f});
        const double before = engine.time().FixedTime();
        Frames(1);  // the fling, then gravity for this frame's fixed steps
        const double steps = std::round((engine.time().FixedTime() - before) / 0.02);
        const glm::vec3 v = ring.GetComponent<eng::Rigidbody>()->velocity();
        EXPECT_NEAR(v.y, 5.0 - 9.81 * 0.02 * steps, 0.01);
        for (float side : {v.x, v.z}) {
            EXPECT_GE(std::abs(side), 0.2f - 1e-6f);
            EXPECT_LE(std::abs(side), 0.3f + 1e-6f);
            signs.insert(side > 0 ? 1 : -1);
        }
        EXPECT_EQ(ring.tag(), "Untagged");
    }
    EXPECT_EQ(signs.size(), 2u);
}

TEST_F(DroppedRingTest, NobodyTakesItInTheAirAnyoneOnceItLies) {
    auto& ring = Drop({-3.0f, 0.5f, 12.0f});
    auto* lost = ring.GetComponent<TorusLostScript>();
    lost->OnTriggerEnter(CapsuleOf(GameManager::Ennemy));
    EXPECT_TRUE(ring.ActiveSelf());
    Frames(60);  // up and down onto the start platform
    EXPECT_EQ(ring.tag(), "CircleLost");
    GameManager::Ennemy1->transform().SetLocalScale(glm::vec3(2.15f));
    lost->OnTriggerEnter(CapsuleOf(GameManager::Ennemy1));  // at full size: stays
    EXPECT_TRUE(ring.ActiveSelf());
    lost->OnTriggerEnter(CapsuleOf(GameManager::Ennemy));  // any racer's colour will do
    EXPECT_FALSE(ring.ActiveSelf());
    // Back in the pool: the next spawn is the same ring, flung again and in the air.
    auto& again = Drop({-3.0f, 0.5f, 12.0f});
    EXPECT_EQ(&again, &ring);
    EXPECT_EQ(again.tag(), "Untagged");
}

TEST_F(DroppedRingTest, ARingInsideAZoneBurstsOnItsOwn) {
    auto& zone = engine.CreateObject("NoGo");
    zone.SetTag("Zone");
    zone.transform().SetPosition({3.0f, 0.5f, 14.0f});
    auto& box = zone.AddComponent<eng::BoxCollider>();
    box.size = {3.0f, 1.0f, 3.0f};
    box.isTrigger = true;
    auto& ring = Drop({3.0f, 0.5f, 14.0f});
    Frames(90);
    EXPECT_FALSE(ring.ActiveSelf());
}

}  // namespace
