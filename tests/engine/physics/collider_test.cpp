// Colliders: sizes in local units following the world scale, compounds under one body, static
// colliders following their transforms, meshes, switches, materials and rays.
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// Drops bodies onto floors and meshes and reads the height at which they come to rest, so sizes,
// centres, scales and parents are judged by their effect in the simulation. The tests build a
// scene, run it with Steps or Frames, and compare Y with a height worked out by hand. Several then
// edit a field, a transform or a parent and run on, to see the change reach a world that is
// already going. The last test sends rays instead, with no step run before them.
class ColliderTest : public PhysicsTest {};

TEST_F(ColliderTest, RestingHeightFollowsSizesCentresAndWorldScale) {
    struct Case {
        const char* name;
        // Runs once the body object stands at y = 4 but before it gets its Rigidbody, so colliders
        // and children are there first and the body has to gather them.
        std::function<void(eng::GameObject& body)> build;
        float restY;  // the body object's height once it rests on a floor at y = 0
    };
    // The heights rest on the default sizes: a sphere of radius 0.5, a box of one unit, and a
    // capsule of radius 0.5 and height 2 along y.
    const Case cases[] = {
        {"sphere", [](eng::GameObject& o) { o.AddComponent<eng::SphereCollider>(); }, 0.5f},
        {"sphere scaled 2",
         [](eng::GameObject& o) {
             o.AddComponent<eng::SphereCollider>();
             o.transform().SetLocalScale(glm::vec3(2.0f));
         },
         1.0f},
        {"sphere follows its largest axis",
         [](eng::GameObject& o) {
             o.AddComponent<eng::SphereCollider>();
             // A sphere cannot be stretched, so the largest of the three factors counts: 0.5 * 3 =
             // 1.5, although y itself is scaled by 0.5.
             o.transform().SetLocalScale({1.0f, 0.5f, 3.0f});
         },
         1.5f},
        {"box",
         [](eng::GameObject& o) {
             o.AddComponent<eng::BoxCollider>().size = {1, 2, 1};
         },
         1.0f},
        {"box scaled flat",
         [](eng::GameObject& o) {
             o.AddComponent<eng::BoxCollider>();
             o.transform().SetLocalScale({1.0f, 0.5f, 1.0f});
         },
         0.25f},
        {"box centre",
         [](eng::GameObject& o) {
             // The box reaches from its centre half a unit down, and the centre is half a unit up,
             // so its underside is level with the object's origin.
             o.AddComponent<eng::BoxCollider>().center = {0, 0.5f, 0};
         },
         0.0f},
        {"capsule upright", [](eng::GameObject& o) { o.AddComponent<eng::CapsuleCollider>(); },
         1.0f},
        {"capsule lying along x",
         [](eng::GameObject& o) { o.AddComponent<eng::CapsuleCollider>().direction = 0; }, 0.5f},
        {"capsule stretched along its axis",
         [](eng::GameObject& o) {
             o.AddComponent<eng::CapsuleCollider>();
             // The height grows from 2 to 4, half of which is 2.0. With x and z left at 1 the
             // radius stays 0.5.
             o.transform().SetLocalScale({1.0f, 2.0f, 1.0f});
         },
         2.0f},
        {"capsule shorter than its width is a ball",
         [](eng::GameObject& o) {
             auto& c = o.AddComponent<eng::CapsuleCollider>();
             // A height of 0.2 is less than twice the radius, so no straight part is left and the
             // radius of 0.5 alone decides, whichever way the axis points.
             c.height = 0.2f;
             c.direction = 2;
         },
         0.5f},
        {"racer capsule at base scale",
         [](eng::GameObject& o) {
             auto& c = o.AddComponent<eng::CapsuleCollider>();
             // The underside lies 0.66 + 1.32 / 2 = 1.32 below the origin, the full height of the
             // capsule. At scale 0.6 that makes 0.792.
             c.center = {0, -0.66f, 0};
             c.height = 1.32f;
             c.radius = 0.35f;
             o.transform().SetLocalScale(glm::vec3(0.6f));
         },
         1.32f * 0.6f},
        {"collider on a child object",
         [](eng::GameObject& o) {
             auto& child = o.AddChild("Foot");
             child.transform().SetLocalPosition({0, -1, 0});
             child.AddComponent<eng::SphereCollider>();
         },
         1.5f},
        {"collider on a scaled child object",
         [](eng::GameObject& o) {
             auto& child = o.AddChild("Foot");
             child.transform().SetLocalPosition({0, -1, 0});
             child.transform().SetLocalScale(glm::vec3(2.0f));
             child.AddComponent<eng::SphereCollider>();
             // The parent halves the child's offset to 0.5 and brings its world scale to 2 * 0.5 =
             // 1, so the radius stays 0.5 and the sum is 1.0.
             o.transform().SetLocalScale(glm::vec3(0.5f));
         },
         1.0f},
    };
    Floor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& body = engine.CreateObject("Body");
        body.transform().SetPosition({0, 4, 0});
        c.build(body);
        // Without this a capsule standing on its end could tip over and rest at its radius instead
        // of half its height.
        body.AddComponent<eng::Rigidbody>().SetFreezeRotation(true);
        Steps(150);
        EXPECT_NEAR(Y(body), c.restY, 0.02f);
        // Removed at once, so that the next case's body falls onto an empty floor.
        engine.DestroyImmediate(body);
    }
}

TEST_F(ColliderTest, AFloorFollowsItsScaleAndItsParent) {
    auto& group = engine.CreateObject("Group");
    auto& floor = Floor(0.0f);
    floor.transform().SetParent(&group.transform());
    // The scale works on the floor's centre as well as its thickness: the centre goes from -0.5 to
    // -1.5 and the half height from 0.5 to 1.5.
    group.transform().SetLocalScale({1.0f, 3.0f, 1.0f});  // the floor's top goes to y = 0
    group.transform().SetPosition({0, 1.5f, 0});          // ... then up to y = 1.5 + 0
    auto& ball = Ball({0, 5, 0});
    Steps(100);
    // The ball's radius, half the floor's thickness, the floor's centre below the group, and the
    // group's own height: 2.0 in all.
    EXPECT_NEAR(Y(ball), 0.5f + 3.0f * 0.5f - 1.5f + 1.5f, 0.02f);
}

TEST_F(ColliderTest, AGrowingBodyGrowsItsShapesInPlace) {
    Floor();
    auto& racer = engine.CreateObject("Racer");
    racer.transform().SetPosition({0, 1, 0});
    auto& capsule = racer.AddComponent<eng::CapsuleCollider>();
    capsule.center = {0, -0.66f, 0};
    capsule.height = 1.32f;
    capsule.radius = 0.35f;
    auto& rb = racer.AddComponent<eng::Rigidbody>();
    rb.SetFreezeRotation(true);
    float scale = 0.6f;
    // Set after the collider and the body were added, so the scale has to be picked up from the
    // transform later on.
    racer.transform().SetLocalScale(glm::vec3(scale));
    Steps(50);
    EXPECT_NEAR(Y(racer), 1.32f * scale, 0.02f);
    // Grow by a step every few frames, as pickups do, then shrink back down.
    while (scale < 2.1f) {
        // Each step pushes the capsule's underside 1.32 * 0.075 = 0.099 into the floor, and the
        // few frames that follow let the body be pushed up again.
        scale += 0.075f;
        racer.transform().SetLocalScale(glm::vec3(scale));
        Frames(3);
    }
    Steps(50);
    // Uses the running value, since rounding in the repeated additions decides whether the loop
    // ends at 2.1 or goes one step beyond.
    EXPECT_NEAR(Y(racer), 1.32f * scale, 0.03f);
    // Shrinking in one go leaves the underside nearly 2 units above the floor, so a body that has
    // come to rest must wake and fall.
    racer.transform().SetLocalScale(glm::vec3(0.6f));
    Steps(100);
    EXPECT_NEAR(Y(racer), 1.32f * 0.6f, 0.02f);
}

TEST_F(ColliderTest, FieldsEditedAtRunTimeResizeTheShape) {
    Floor();
    auto& ball = Ball({0, 2, 0});
    auto& sphere = *ball.GetComponent<eng::SphereCollider>();
    // A rolling ball would carry the centre set further down around with it, and the object's
    // height would no longer tell where the sphere is.
    Body(ball).SetFreezeRotation(true);
    Steps(60);
    // A plain write to a field, with no call to announce it: the world has to find the new radius
    // by itself and lift the ball by 0.5.
    sphere.radius = 1.0f;
    Steps(60);
    EXPECT_NEAR(Y(ball), 1.0f, 0.02f);
    // The sphere now sits one unit above its object and has radius 1, so its lowest point is the
    // object's origin.
    sphere.center = {0, 1, 0};
    Steps(60);
    EXPECT_NEAR(Y(ball), 0.0f, 0.02f);

    auto& stick = engine.CreateObject("Stick");
    stick.transform().SetPosition({5, 3, 0});
    auto& capsule = stick.AddComponent<eng::CapsuleCollider>();
    stick.AddComponent<eng::Rigidbody>().SetFreezeRotation(true);
    Steps(60);
    EXPECT_NEAR(Y(stick), 1.0f, 0.02f);
    capsule.direction = 2;  // a new kind of shape, same body
    Steps(60);
    // Lying along z, the capsule rests on its radius instead of half its height, 0.5 instead of
    // 1.0.
    EXPECT_NEAR(Y(stick), 0.5f, 0.02f);
}

TEST_F(ColliderTest, AShapeScaledToNothingComesBack) {
    Floor();
    auto& ball = Ball({0, 1, 0});
    Body(ball).SetFreezeRotation(true);
    Steps(30);
    // Nothing can be scaled back up from a size of zero, so the returning shape has to be worked
    // out afresh from the collider's radius.
    ball.transform().SetLocalScale(glm::vec3(0.0f));
    Steps(10);
    ball.transform().SetLocalScale(glm::vec3(1.0f));
    // With no size the ball may have left its place on the floor, so it starts again from a known
    // height.
    ball.transform().SetPosition({0, 1, 0});
    Steps(60);
    EXPECT_NEAR(Y(ball), 0.5f, 0.02f);
}

TEST_F(ColliderTest, StaticCollidersFollowTheirTransforms) {
    auto& floor = Floor();
    auto& ball = Ball({0, 1, 0});
    Steps(30);
    EXPECT_NEAR(Y(ball), 0.5f, 0.02f);
    // Only the floor is touched. The resting ball has to notice that its support is gone and
    // follow it down to -2 + 0.5.
    floor.transform().SetPosition({0, -2.5f, 0});  // top now at -2
    Steps(60);
    EXPECT_NEAR(Y(ball), -1.5f, 0.02f);
    floor.transform().SetPosition({100, -2.5f, 0});
    Steps(30);
    EXPECT_LT(Y(ball), -2.0f);
}

// The edit check only looks at colliders whose transform stamp moved on: a move of an ancestor,
// a new parent and a parent's new parent must all reach the static collider below.
TEST_F(ColliderTest, StaticCollidersFollowTheirParentsAndNewParents) {
    auto& holder = engine.CreateObject("Holder");
    auto& grip = holder.AddChild("Grip");
    auto& floor = Floor();
    floor.transform().SetParent(&grip.transform());
    auto& ball = Ball({0, 1, 0});
    Steps(30);
    EXPECT_NEAR(Y(ball), 0.5f, 0.02f);
    // The moved object is two levels above the collider, whose own local position does not change.
    holder.transform().SetPosition({0, -2.0f, 0});  // the floor's top now at -2
    Steps(60);
    EXPECT_NEAR(Y(ball), -1.5f, 0.02f);

    auto& low = engine.CreateObject("Low");
    low.transform().SetPosition({0, -3.0f, 0});
    // With false the local position is kept: the floor's centre stays 0.5 below its parent, at
    // -3.5, and its half height brings the top to -3.
    floor.transform().SetParent(&low.transform(), false);  // top at -3
    Steps(60);
    EXPECT_NEAR(Y(ball), -2.5f, 0.02f);

    auto& lower = engine.CreateObject("Lower");
    lower.transform().SetPosition({0, -1.0f, 0});
    // The floor's own parent is still the same object here, and only that parent gets a new one:
    // -1 - 3 = -4 for the top.
    low.transform().SetParent(&lower.transform(), false);  // top at -4
    Steps(60);
    EXPECT_NEAR(Y(ball), -3.5f, 0.02f);
}

// A static collider put under a moving body joins it: the new parent is noticed.
TEST_F(ColliderTest, AStaticColliderPutUnderABodyMovesWithIt) {
    auto& plate = engine.CreateObject("Plate");
    plate.transform().SetPosition({0, 10, 0});
    plate.AddComponent<eng::BoxCollider>().size = {1, 0.2f, 1};
    auto& ball = Ball({5, 10, 0});
    // Keeps the ball at the plate's height while the plate is still a static collider of its own.
    Body(ball).SetUseGravity(false);
    Steps(5);
    // The plate keeps its place in the world, five units to the side at the same height, which is
    // why the two heights can be compared afterwards.
    plate.transform().SetParent(&ball.transform());
    Body(ball).SetUseGravity(true);
    Steps(30);
    EXPECT_LT(Y(plate), 9.0f);
    EXPECT_NEAR(Y(plate), Y(ball), 1e-3f);
}

TEST_F(ColliderTest, MeshCollidersAreStaticTriangles) {
    auto& ground = engine.CreateObject("Ground");
    ground.transform().SetPosition({0, 1, 0});
    auto& mesh = ground.AddComponent<eng::MeshCollider>();
    mesh.vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // Two triangles make a square of 20 by 20. Their order gives normals that point up: for the
    // first, (v2 - v0) x (v1 - v0) = (0, 400, 0).
    mesh.indices = {0, 2, 1, 0, 3, 2};
    auto& ball = Ball({0, 3, 0});
    Steps(60);
    EXPECT_NEAR(Y(ball), 1.5f, 0.02f);

    // Replaced by a higher mesh, then raised by its scale.
    mesh.SetMesh({{-10, 1, -10}, {10, 1, -10}, {10, 1, 10}, {-10, 1, 10}, {0, 0, 0}},
                 {0, 2, 1, 0, 3, 2, 0, 9, 1});
    // The new surface lies at 1 + 1 = 2, above the ball's centre at 1.5. Triangles have no inside
    // to be pushed out of, so the ball is lifted over them by hand.
    ball.transform().SetPosition({0, 4, 0});
    Steps(60);
    EXPECT_NEAR(Y(ball), 2.5f, 0.02f);
    // The third triangle names vertex 9 of a mesh with five. It is dropped with a warning, while
    // the other two still carry the ball.
    EXPECT_TRUE(LogHas("missing vertices"));
    // The local height of 1 doubles and the object's own height does not: 1 + 2 = 3, and the ball
    // rests half a unit above that.
    ground.transform().SetLocalScale({2.0f, 2.0f, 2.0f});
    ball.transform().SetPosition({0, 5, 0});
    Steps(60);
    EXPECT_NEAR(Y(ball), 3.5f, 0.02f);
}

TEST_F(ColliderTest, AMeshUnderAMovingBodyIsLeftOutWithAWarning) {
    Floor();
    auto& body = engine.CreateObject("Body");
    body.transform().SetPosition({0, 3, 0});
    auto& mesh = body.AddComponent<eng::MeshCollider>();
    mesh.vertices = {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}};
    // Wound the other way from the ground above, with a normal that points down. The ball still
    // rests on it later, so the triangles hold from both sides.
    mesh.indices = {0, 1, 2};
    auto& rb = body.AddComponent<eng::Rigidbody>();
    // Keeps the body at y = 3, where the ball is to find the mesh once the body is kinematic.
    rb.SetUseGravity(false);
    Steps(1);
    EXPECT_TRUE(LogHas("ignored"));
    // As part of a kinematic body it takes part again.
    rb.SetKinematic(true);
    auto& ball = Ball({0, 5, 0});
    Steps(60);
    EXPECT_NEAR(Y(ball), 3.5f, 0.02f);
}

TEST_F(ColliderTest, SwitchingAColliderOffOrToATriggerLetsThingsThrough) {
    struct Case {
        const char* name;
        std::function<void(eng::BoxCollider&)> change;
    };
    const Case cases[] = {
        {"switched off", [](eng::BoxCollider& c) { c.SetEnabled(false); }},
        {"made a trigger", [](eng::BoxCollider& c) { c.isTrigger = true; }},
        {"object deactivated", [](eng::BoxCollider& c) { c.gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& floor = Floor();
        auto& ball = Ball({0, 1, 0});
        Steps(30);
        // The ball must be at rest before the change, so that losing its support is tested on a
        // body with nothing else to set it moving.
        EXPECT_NEAR(Y(ball), 0.5f, 0.02f);
        c.change(*floor.GetComponent<eng::BoxCollider>());
        Steps(30);
        EXPECT_LT(Y(ball), -1.0f);
        engine.DestroyImmediate(floor);
        engine.DestroyImmediate(ball);
    }
}

TEST_F(ColliderTest, CollidersOfOneBodyNeverMeet) {
    Floor();
    auto& body = engine.CreateObject("Body");
    body.transform().SetPosition({0, 1, 0});
    body.AddComponent<eng::SphereCollider>();
    auto& inner = body.AddChild("Inner");
    // The box lies wholly inside the sphere: its corners are about 0.43 from the centre, against a
    // radius of 0.5. It therefore does not alter the resting height.
    inner.AddComponent<eng::BoxCollider>().size = glm::vec3(0.5f);
    inner.AddComponent<eng::SphereCollider>().isTrigger = true;
    body.AddComponent<eng::Rigidbody>().SetFreezeRotation(true);
    body.AddComponent<Probe>(&log);
    inner.AddComponent<Probe>(&log);
    Steps(30);
    EXPECT_NEAR(Y(body), 0.5f, 0.02f);
    // The closing bracket picks entries that name the object as the other side, so whatever the
    // two hear of the floor does not count.
    EXPECT_TRUE(Lines("Inner)").empty());
    EXPECT_TRUE(Lines("Body)").empty());
}

TEST_F(ColliderTest, FrictionAndBouncinessCombineAsAsked) {
    struct Case {
        const char* name;
        float friction;
        eng::MaterialCombine combine;
        bool keepsSliding;
    };
    // Averaging with a floor that has friction leaves some over, while the minimum and the product
    // of 0 and anything else are 0.
    const Case cases[] = {
        {"default friction stops it", 0.6f, eng::MaterialCombine::Average, false},
        {"frictionless with the minimum", 0.0f, eng::MaterialCombine::Minimum, true},
        {"frictionless, averaged with the floor", 0.0f, eng::MaterialCombine::Average, false},
        {"frictionless, multiplied", 0.0f, eng::MaterialCombine::Multiply, true},
    };
    Floor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& block = engine.CreateObject("Block");
        block.transform().SetPosition({0, 0.5f, 0});
        auto& box = block.AddComponent<eng::BoxCollider>();
        box.friction = c.friction;
        box.frictionCombine = c.combine;
        auto& rb = block.AddComponent<eng::Rigidbody>();
        rb.SetFreezeRotation(true);
        Steps(5);
        rb.SetVelocity({5, 0, 0});
        Steps(100);
        // One comparison serves both outcomes: a sliding block may lose at most a tenth of its 5
        // units per second, and any other must fall below that and then pass the check for a full
        // stop.
        EXPECT_EQ(rb.velocity().x > 4.9f, c.keepsSliding) << rb.velocity().x;
        if (!c.keepsSliding) {
            EXPECT_NEAR(rb.velocity().x, 0.0f, 1e-3f);
        }
        engine.DestroyImmediate(block);
    }

    auto& ball = Ball({3, 3, 0});
    auto& sphere = *ball.GetComponent<eng::SphereCollider>();
    sphere.bounciness = 1.0f;
    // With the maximum, a floor that does not bounce cannot take away from the ball's own 1.0.
    sphere.bounceCombine = eng::MaterialCombine::Maximum;
    float lowest = 10.0f, highestAfter = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        lowest = std::min(lowest, Y(ball));
        // Heights count only once the ball has come down near its contact height of 0.5, otherwise
        // the start at 3 would pass for a bounce.
        if (lowest < 0.6f) highestAfter = std::max(highestAfter, Y(ball));
    }
    EXPECT_GT(highestAfter, 2.5f);
}

TEST_F(ColliderTest, RaysFindTheNearestColliderOnTheLayersAsked) {
    auto& floor = Floor();
    auto& area = TriggerBox({0, 1, 0}, {2, 2, 2});
    auto& high = engine.CreateObject("High");
    high.transform().SetPosition({0, 4, 0});
    high.AddComponent<eng::BoxCollider>();
    high.SetLayer(9);
    auto& body = engine.CreateObject("Body");
    body.transform().SetPosition({10, 5, 0});
    auto& part = body.AddChild("Part");
    part.transform().SetLocalPosition({0, -2, 0});
    auto& partCollider = part.AddComponent<eng::SphereCollider>();
    body.AddComponent<eng::SphereCollider>();
    body.AddComponent<eng::Rigidbody>().SetUseGravity(false);

    const glm::vec3 down(0, -1, 0);
    // No step has been run, so the ray has to see colliders that were only just created. The first
    // one below it has its top at 4.5, a distance of 5.5.
    eng::RaycastHit hit = physics.Raycast({0, 10, 0}, down);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit.collider->gameObject(), &high);
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);

    // Taking bit 9 out of the mask hides the upper box. The trigger in between is passed over as
    // well, since triggers are not asked for.
    hit = physics.Raycast({0, 10, 0}, down, 100.0f, eng::PhysicsWorld::kAllLayers & ~(1u << 9));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit.collider->gameObject(), &floor);
    // The last argument lets triggers answer, and this one's top at y = 2 comes before the floor.
    hit =
        physics.Raycast({0, 10, 0}, down, 100.0f, eng::PhysicsWorld::kAllLayers & ~(1u << 9), true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit.collider->gameObject(), &area);
    // The ray ends at y = 5, half a unit short of the upper box.
    EXPECT_FALSE(physics.Raycast({0, 10, 0}, down, 5.0f));

    // A compound body answers with the collider that was hit; a move is seen before any step.
    hit = physics.Raycast({10, 3, -5}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, &partCollider);
    // Carries the child's sphere from y = 3 to 5 and the body's own from 5 to 7, so a ray at 5
    // would name the wrong collider if it still saw the old places.
    body.transform().SetPosition({10, 7, 0});
    hit = physics.Raycast({10, 3, -5}, {0, 0, 1});
    EXPECT_FALSE(hit);
    hit = physics.Raycast({10, 5, -5}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, &partCollider);
}

}  // namespace
}  // namespace physics_test
