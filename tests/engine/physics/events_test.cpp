// Trigger and collision events: which pairs produce them, enter/stay/exit from step to step,
// who hears them in which order, and receivers that change the scene while they listen.
#include <algorithm>
#include <stdexcept>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// Lets objects meet and compares what their Probe components wrote to the shared log, with entries
// such as "Area.TriggerEnter(Ball)": who heard, which hook, and who was on the other side. Tests
// pick entries out by a piece of their text, and clear the log between phases so that earlier
// events do not count. Callbacks set on a probe look into an event or change the scene while it is
// being delivered. Order matters in many checks, since the trigger or the less mobile side hears
// first.
class EventsTest : public PhysicsTest {
protected:
    // A ball without gravity sliding along +x through whatever stands at x = 0.
    eng::GameObject& Runner(float x, float speed, const std::string& name = "Ball") {
        // The height of 1 matches the centre of the trigger boxes placed in the runner's way, and
        // without gravity it stays there.
        auto& ball = Ball({x, 1, 0}, name);
        Body(ball).SetUseGravity(false);
        Body(ball).SetVelocity({speed, 0, 0});
        ball.AddComponent<Probe>(&log);
        return ball;
    }
};

TEST_F(EventsTest, TriggerEnterThenStayEveryStepThenExit) {
    auto& area = TriggerBox({0, 1, 0}, {2, 2, 2});
    area.AddComponent<Probe>(&log);
    std::vector<double> stays;
    // Notes the time of the fixed step for each stay, so that the gaps between them can be
    // compared with the length of a step.
    area.GetComponent<Probe>()->onTrigger = [&](const std::string& hook, eng::Collider&) {
        if (hook == "TriggerStay") stays.push_back(engine.time().FixedTime());
    };
    // The ball touches the box from x = -1.5 to 1.5, its radius added to the box's half width.
    // That takes 0.3 seconds at this speed.
    Runner(-3, 10);
    Steps(60);
    const std::vector<std::string> heard = Lines("Area.");
    // An enter, at least one stay and an exit; the loop below needs the first and last to be
    // there.
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard.front(), "Area.TriggerEnter(Ball)");
    EXPECT_EQ(heard.back(), "Area.TriggerExit(Ball)");
    // Leaves out the first and the last entry, the enter and the exit already checked.
    for (std::size_t i = 1; i + 1 < heard.size(); ++i)
        EXPECT_EQ(heard[i], "Area.TriggerStay(Ball)");
    // One stay in each step between the enter and the exit, never two in one step.
    for (std::size_t i = 1; i < stays.size(); ++i) EXPECT_NEAR(stays[i] - stays[i - 1], kDt, 1e-6);
    // Both sides hear of the same events, so the counts must agree.
    EXPECT_EQ(Lines("Ball.").size(), heard.size());
}

// A trigger carried by its parent onto a resting body still fires: the move of the parent alone
// must reach the trigger below it.
TEST_F(EventsTest, ATriggerMovedByItsParentFiresOnABodyItReaches) {
    Floor();
    Ball({0, 0.5f, 0});
    auto& group = engine.CreateObject("Group");
    group.transform().SetPosition({10, 0, 0});
    auto& area = TriggerBox({10, 0.5f, 0}, {2, 2, 2});
    // The trigger keeps its place in the world, so its local position under the group becomes {0,
    // 0.5, 0}.
    area.transform().SetParent(&group.transform());
    area.AddComponent<Probe>(&log);
    Steps(5);
    // Shows that the trigger was out of reach before the move, so the enter below can only come
    // from it.
    EXPECT_TRUE(Lines("Area.TriggerEnter").empty());
    // Takes the trigger from x = 10 onto the ball. Neither the ball nor the trigger's own local
    // position is touched.
    group.transform().SetPosition({0, 0, 0});
    Steps(2);
    // Two steps have run, and the second must not bring another enter.
    EXPECT_EQ(Lines("Area.TriggerEnter(Ball)").size(), 1u);
    group.transform().SetPosition({-10, 0, 0});
    Steps(2);
    EXPECT_EQ(Lines("Area.TriggerExit(Ball)").size(), 1u);
}

// A kinematic body left in place sleeps in Bullet with its own objects. What it touches must go
// on as before: stays every step, an exit once it leaves, and an enter for whatever comes to it
// while it rests, whether that moves, is switched on, or is a static collider carried to it.
TEST_F(EventsTest, ARestingKinematicBodyHearsAsIfItWereAwake) {
    // Makes a kinematic trigger of one unit, which moves only when a test sets its position.
    auto piece = [this](const std::string& name, const glm::vec3& at) -> eng::GameObject& {
        auto& o = TriggerBox(at, {1, 1, 1}, name);
        o.AddComponent<eng::Rigidbody>().SetKinematic(true);
        o.AddComponent<Probe>(&log);
        return o;
    };
    auto& piece1 = piece("Piece", {0, 5, 0});
    // Has no probe of its own, so only the piece's side of this pair shows up in the log.
    TriggerBox({0, 5, 0}, {3, 3, 3}, "Zone");
    Steps(30);
    const std::vector<std::string> heard = Lines("Piece.");
    // One entry for each of the 30 steps: the enter in the first, then 29 stays, with no gap if
    // the body falls asleep on the way.
    ASSERT_EQ(heard.size(), 30u);
    EXPECT_EQ(heard.front(), "Piece.TriggerEnter(Zone)");
    for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_EQ(heard[i], "Piece.TriggerStay(Zone)");

    // Another resting piece moved onto it by a script, after both have rested a while.
    auto& piece2 = piece("Other", {10, 5, 0});
    Steps(10);
    // Half a unit from the first piece, so the two unit boxes overlap by half.
    piece2.transform().SetPosition({0.5f, 5, 0});
    Steps(2);
    EXPECT_EQ(Lines("Piece.TriggerEnter(Other)").size(), 1u);
    EXPECT_EQ(Lines("Other.TriggerEnter(Piece)").size(), 1u);

    // A static trigger switched on where it rests, and one carried to it by its parent.
    auto& late = TriggerBox({0, 5, 0}, {0.5f, 0.5f, 0.5f}, "Late");
    // Switched off before any step has run, so nothing can be heard of it until it is switched on
    // again.
    late.GetComponent<eng::BoxCollider>()->SetEnabled(false);
    auto& carrier = engine.CreateObject("Carrier");
    carrier.transform().SetPosition({0, 20, 0});
    auto& carried = TriggerBox({0, 25, 0}, {0.5f, 0.5f, 0.5f}, "Carried");
    // Five units above its carrier, so moving the carrier to the origin puts the box at y = 5,
    // right on the piece.
    carried.transform().SetParent(&carrier.transform());
    Steps(10);
    late.GetComponent<eng::BoxCollider>()->SetEnabled(true);
    carrier.transform().SetPosition({0, 0, 0});
    Steps(2);
    EXPECT_EQ(Lines("Piece.TriggerEnter(Late)").size(), 1u);
    EXPECT_EQ(Lines("Piece.TriggerEnter(Carried)").size(), 1u);
    Steps(10);
    carrier.transform().SetPosition({0, 20, 0});  // and away again, while the piece sleeps
    Steps(2);
    EXPECT_EQ(Lines("Piece.TriggerExit(Carried)").size(), 1u);

    // It leaves at last: one exit from each, and no further word.
    log.clear();
    piece1.transform().SetPosition({0, -20, 0});
    Steps(3);
    // This one had already left and been given its exit, so the piece's own departure must not
    // mention it again.
    EXPECT_TRUE(Lines("(Carried)").empty());
    for (const char* other : {"Zone", "Other", "Late"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(Lines(std::string("Piece.TriggerExit(") + other + ")").size(), 1u);
        // The move comes before the step, so the first step after it already brings the exit and
        // no last stay.
        EXPECT_EQ(Lines(std::string("Piece.TriggerStay(") + other + ")").size(), 0u);
    }
}

TEST_F(EventsTest, WhichPairsProduceEvents) {
    enum Kind { Static, Kinematic, Moving };
    struct Side {
        Kind kind;
        bool trigger;
    };
    struct Case {
        const char* name;
        Side a, b;
        const char* expected;  // the first event A hears, or "" for none
    };
    // The table holds two rules. A pair with a trigger produces events as soon as one side has a
    // body, even a kinematic one. Two solids need a moving side, so kinematic against static or
    // kinematic stays silent.
    const Case cases[] = {
        {"static trigger, static solid", {Static, true}, {Static, false}, ""},
        {"static trigger, static trigger", {Static, true}, {Static, true}, ""},
        {"static trigger, kinematic solid",
         {Static, true},
         {Kinematic, false},
         "A.TriggerEnter(B)"},
        {"static trigger, moving trigger", {Static, true}, {Moving, true}, "A.TriggerEnter(B)"},
        {"kinematic trigger, kinematic trigger",
         {Kinematic, true},
         {Kinematic, true},
         "A.TriggerEnter(B)"},
        {"moving trigger, static solid", {Moving, true}, {Static, false}, "A.TriggerEnter(B)"},
        {"kinematic solid, static solid", {Kinematic, false}, {Static, false}, ""},
        {"kinematic solid, kinematic solid", {Kinematic, false}, {Kinematic, false}, ""},
        {"kinematic solid, moving solid",
         {Kinematic, false},
         {Moving, false},
         "A.CollisionEnter(B)"},
        {"moving solid, static solid", {Moving, false}, {Static, false}, "A.CollisionEnter(B)"},
    };
    auto make = [&](const std::string& name, const Side& s, float x) -> eng::GameObject& {
        auto& o = engine.CreateObject(name);
        o.transform().SetPosition({x, 5, 0});
        o.AddComponent<eng::BoxCollider>().isTrigger = s.trigger;
        // Static means having no Rigidbody at all, so only the other two kinds get one.
        if (s.kind != Static) {
            auto& rb = o.AddComponent<eng::Rigidbody>();
            rb.SetKinematic(s.kind == Kinematic);
            // Without gravity the two stay side by side for the steps that follow, and only the
            // kind of pair decides what is heard.
            rb.SetUseGravity(false);
        }
        o.AddComponent<Probe>(&log);
        return o;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto& a = make("A", c.a, 0.0f);
        auto& b = make("B", c.b, 0.9f);  // overlapping by a tenth
        Steps(2);
        const std::vector<std::string> heard = Lines("A.");
        if (*c.expected) {
            ASSERT_FALSE(heard.empty());
            EXPECT_EQ(heard.front(), c.expected);
            // A pair that produces events tells both of its sides.
            EXPECT_FALSE(Lines("B.").empty());
        } else {
            // Looks at the whole log, so that neither side may have heard anything.
            EXPECT_TRUE(log.empty());
        }
        engine.DestroyImmediate(a);
        engine.DestroyImmediate(b);
    }
}

TEST_F(EventsTest, OfTheTwoSidesTheTriggerAndThenTheLessMobileHearsFirst) {
    enum Kind { Static, Kinematic, Moving };
    struct Case {
        const char* name;
        Kind first;
        bool firstTrigger;
        Kind second;
        bool secondTrigger;
    };
    // A trigger comes before a solid even when it is the more mobile of the two, as the moving
    // trigger against a static solid shows. Between two triggers or two solids, static comes
    // before moving, and a kinematic trigger before a moving one.
    const Case cases[] = {
        {"static trigger before a moving solid", Static, true, Moving, false},
        {"moving trigger before a static solid", Moving, true, Static, false},
        {"moving trigger before a moving solid", Moving, true, Moving, false},
        {"static trigger before a moving trigger", Static, true, Moving, true},
        {"kinematic trigger before a moving trigger", Kinematic, true, Moving, true},
        {"static solid before a moving solid", Static, false, Moving, false},
    };
    for (const Case& c : cases) {
        // Both orders of creation are tried, so that the order of hearing cannot simply follow
        // from which object was made first.
        for (bool firstMadeFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (firstMadeFirst ? "" : ", made second"));
            log.clear();
            auto make = [&](const std::string& name, Kind kind, bool trigger,
                            float x) -> eng::GameObject& {
                auto& o = engine.CreateObject(name);
                o.transform().SetPosition({x, 5, 0});
                o.AddComponent<Probe>(&log);
                o.AddComponent<eng::SphereCollider>().isTrigger = trigger;
                if (kind != Static) {
                    auto& rb = o.AddComponent<eng::Rigidbody>();
                    rb.SetKinematic(kind == Kinematic);
                    rb.SetUseGravity(false);
                }
                return o;
            };
            eng::GameObject* one = nullptr;
            eng::GameObject* two = nullptr;
            if (firstMadeFirst) {
                one = &make("One", c.first, c.firstTrigger, 0.0f);
                // Two spheres of radius 0.5 at a distance of 0.9 overlap by a tenth from the
                // start, so a single step is enough.
                two = &make("Two", c.second, c.secondTrigger, 0.9f);
            } else {
                two = &make("Two", c.second, c.secondTrigger, 0.9f);
                one = &make("One", c.first, c.firstTrigger, 0.0f);
            }
            Steps(1);
            ASSERT_GE(log.size(), 2u);
            // Compares only the name and the dot, since the hook is a trigger enter in some cases
            // and a collision enter in others.
            EXPECT_EQ(log[0].substr(0, 4), "One.");
            EXPECT_EQ(log[1].substr(0, 4), "Two.");
            engine.DestroyImmediate(*one);
            engine.DestroyImmediate(*two);
        }
    }
}

TEST_F(EventsTest, TheCollidersObjectAndItsBodysObjectHearIncludingDisabledComponents) {
    auto& area = TriggerBox({0, 1, 0}, {2, 2, 2});
    auto& racer = engine.CreateObject("Racer");
    racer.transform().SetPosition({-3, 1, 0});
    auto& rb = racer.AddComponent<eng::Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetVelocity({10, 0, 0});
    // The component is switched off and must hear nevertheless: being disabled does not keep
    // events from it.
    racer.AddComponent<Probe>(&log).SetEnabled(false);
    auto& feet = racer.AddChild("Feet");
    // The only collider of the racer's body sits on this child, which has no Rigidbody of its own.
    feet.AddComponent<eng::SphereCollider>();
    feet.AddComponent<Probe>(&log);
    auto& body = racer.AddChild("Body");  // a child without the collider hears nothing
    body.AddComponent<Probe>(&log);
    area.AddComponent<Probe>(&log);
    Steps(20);
    EXPECT_TRUE(Logged("Racer.TriggerEnter(Area)"));
    EXPECT_TRUE(Logged("Feet.TriggerEnter(Area)"));
    // The other side is told of the object that carries the collider, not of the one that carries
    // the body.
    EXPECT_TRUE(Logged("Area.TriggerEnter(Feet)"));
    EXPECT_TRUE(Lines("Body.").empty());
    // Of the two objects on the racer's side, the one with the collider hears before the one with
    // the body.
    EXPECT_EQ(Lines("(Area)").front(), "Feet.TriggerEnter(Area)");
}

TEST_F(EventsTest, ACollisionDescribesTheOtherSide) {
    auto& floor = Floor();
    auto& ball = Ball({0, 2, 0});
    floor.AddComponent<Probe>(&log);
    ball.AddComponent<Probe>(&log);
    bool ballHeard = false, floorHeard = false;
    // What the ball hears describes the floor: its object, transform and collider, and no body,
    // since the floor is static.
    ball.GetComponent<Probe>()->onCollision = [&](const std::string& hook, eng::Collision& c) {
        if (hook != "CollisionEnter") return;
        ballHeard = true;
        EXPECT_EQ(&c.gameObject(), &floor);
        EXPECT_EQ(&c.transform(), &floor.transform());
        EXPECT_EQ(&c.collider(), floor.GetComponent<eng::BoxCollider>());
        EXPECT_EQ(c.rigidbody(), nullptr);
        // A failed ASSERT leaves only this callback and not the test, which goes on with its
        // steps.
        ASSERT_FALSE(c.contacts().empty());
        for (const eng::ContactPoint& p : c.contacts()) {
            EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);  // from the floor towards the ball
            EXPECT_LE(p.separation, 0.01f);
            EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
        }
        EXPECT_GT(c.relativeVelocity().y, 3.0f);  // the floor comes up at the falling ball
    };
    floor.GetComponent<Probe>()->onCollision = [&](const std::string& hook, eng::Collision& c) {
        if (hook != "CollisionEnter") return;
        floorHeard = true;
        // From the floor's side the other party does have a body, the ball's.
        EXPECT_EQ(c.rigidbody(), &Body(ball));
        ASSERT_FALSE(c.contacts().empty());
        EXPECT_NEAR(c.contacts().front().normal.y, -1.0f, 1e-3f);
        // The velocity is the other side's minus the listener's, so the two sides get opposite
        // signs: the ball falls towards the floor.
        EXPECT_LT(c.relativeVelocity().y, -3.0f);
    };
    Steps(60);
    // The checks inside the callbacks count only if the callbacks ran, and these flags prove that
    // they did.
    EXPECT_TRUE(ballHeard);
    EXPECT_TRUE(floorHeard);
    // Resting: a stay in every step, and the exit has no contacts.
    log.clear();
    Steps(3);
    EXPECT_TRUE(Logged("Ball.CollisionStay(Floor)"));
    bool exited = false;
    // Takes the place of the callback set before, so the checks made for the landing are not
    // repeated.
    ball.GetComponent<Probe>()->onCollision = [&](const std::string& hook, eng::Collision& c) {
        if (hook == "CollisionExit") {
            exited = true;
            EXPECT_TRUE(c.contacts().empty());
        }
    };
    Body(ball).SetVelocity({0, 10, 0});
    Steps(10);
    EXPECT_TRUE(exited);
}

TEST_F(EventsTest, TheLayerMatrixStopsContactsAndTriggersAndChangesApplyAtTheNextStep) {
    engine.layers().SetName(8, "Racer");
    engine.layers().SetName(23, "HitBack");
    auto& floor = Floor();
    floor.SetLayer(9);
    floor.AddComponent<Probe>(&log);
    auto& area = TriggerBox({10, 1, 0}, {2, 2, 2});
    area.SetLayer(9);
    area.AddComponent<Probe>(&log);
    // Set with the layers in one order and read in the other below: the matrix treats a pair the
    // same both ways.
    physics.SetLayerCollision(23, 9, false);
    EXPECT_FALSE(physics.LayersCollide(9, 23));
    EXPECT_TRUE(physics.LayersCollide(8, 9));

    auto& ball = Ball({0, 0.5f, 0});
    ball.SetLayer(engine.layers().IndexOf("Racer"));
    ball.AddComponent<Probe>(&log);
    Steps(10);
    EXPECT_NEAR(Y(ball), 0.5f, 0.02f);
    EXPECT_TRUE(Logged("Ball.CollisionStay(Floor)"));

    // On the other layer it falls through, after one exit.
    log.clear();
    // Changes the layer while the two are touching, so the contact has to be ended and not merely
    // kept from starting.
    ball.SetLayer(engine.layers().IndexOf("HitBack"));
    Steps(1);
    // Compares the whole log: one exit for each side, the static floor first, and no stay from the
    // same step.
    EXPECT_EQ(log,
              (std::vector<std::string>{"Floor.CollisionExit(Ball)", "Ball.CollisionExit(Floor)"}));
    Steps(40);
    EXPECT_LT(Y(ball), -1.0f);

    // A trigger on a layer that does not meet it stays silent, until the matrix says so.
    auto& runner = Runner(7, 10, "Runner");
    // The layer is set before the next step, so the runner never meets the area on the layer it
    // was created with.
    runner.SetLayer(23);
    Steps(30);
    EXPECT_TRUE(Lines("Area.").empty());
    physics.SetLayerCollision(9, 23, true);
    // Sends the runner through the area a second time. Its velocity is left as it was, so only the
    // matrix differs from the first pass.
    runner.transform().SetPosition({7, 1, 0});
    Steps(30);
    EXPECT_TRUE(Logged("Area.TriggerEnter(Runner)"));
}

TEST_F(EventsTest, ASwitchedOffColliderSendsNoExitAndStartsFreshWhenBack) {
    struct Case {
        const char* name;
        // The first breaks the contact without moving anything, the second undoes it.
        std::function<void(eng::GameObject&ball, eng::GameObject&area)> off, on;
    };
    const Case cases[] = {
        {"trigger switched off",
         [](eng::GameObject&, eng::GameObject& a) {
             a.GetComponent<eng::BoxCollider>()->SetEnabled(false);
         },
         [](eng::GameObject&, eng::GameObject& a) {
             a.GetComponent<eng::BoxCollider>()->SetEnabled(true);
         }},
        {"ball's collider switched off",
         [](eng::GameObject& b, eng::GameObject&) {
             b.GetComponent<eng::SphereCollider>()->SetEnabled(false);
         },
         [](eng::GameObject& b, eng::GameObject&) {
             b.GetComponent<eng::SphereCollider>()->SetEnabled(true);
         }},
        {"ball deactivated", [](eng::GameObject& b, eng::GameObject&) { b.SetActive(false); },
         [](eng::GameObject& b, eng::GameObject&) { b.SetActive(true); }},
        {"area deactivated", [](eng::GameObject&, eng::GameObject& a) { a.SetActive(false); },
         [](eng::GameObject&, eng::GameObject& a) { a.SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& area = TriggerBox({0, 1, 0}, {2, 2, 2});
        area.AddComponent<Probe>(&log);
        auto& ball = Ball({0, 1, 0});
        // Keeps the ball in the middle of the area, so the overlap lasts through the whole case
        // and only the switching can end it.
        Body(ball).SetUseGravity(false);
        ball.AddComponent<Probe>(&log);
        Steps(3);
        // Drops the enter and the stays heard so far, leaving only what follows the switching off.
        log.clear();
        c.off(ball, area);
        Steps(3);
        // Neither an exit nor a further stay reaches either side.
        EXPECT_TRUE(log.empty());
        c.on(ball, area);
        Steps(1);
        // The pair has been forgotten, so it begins again with an enter instead of going on with a
        // stay.
        EXPECT_TRUE(Logged("Area.TriggerEnter(Ball)"));
        EXPECT_TRUE(Logged("Ball.TriggerEnter(Area)"));
        EXPECT_TRUE(Lines("Exit").empty());
        engine.DestroyImmediate(area);
        engine.DestroyImmediate(ball);
        // The matrix of cases shares one log, and the stays of this case must not leak into the
        // next.
        log.clear();
    }
}

TEST_F(EventsTest, ADestroyedColliderSendsNoExit) {
    auto& area = TriggerBox({0, 1, 0}, {2, 2, 2});
    area.AddComponent<Probe>(&log);
    auto& ball = Ball({0, 1, 0});
    Body(ball).SetUseGravity(false);
    auto& other = Ball({0.2f, 1, 0}, "Other");
    Body(other).SetUseGravity(false);
    Steps(3);
    log.clear();
    // The two ways for a collider to go: with its whole object here, and on its own with the
    // object left behind on the next line.
    engine.Destroy(ball);
    engine.Destroy(*other.GetComponent<eng::SphereCollider>());
    Steps(3);
    EXPECT_TRUE(Lines("Exit").empty());
}

TEST_F(EventsTest, AThrowingReceiverIsLoggedAndTheOthersStillHear) {
    auto& area = TriggerBox({0, 1, 0}, {2, 2, 2});
    // Added before the second probe, so the exception comes while another listener on the same
    // object is still waiting.
    auto& thrower = area.AddComponent<Probe>(&log);
    thrower.onTrigger = [](const std::string&, eng::Collider&) {
        throw std::runtime_error("bad ring");
    };
    area.AddComponent<Probe>(&log);
    Runner(-3, 10);
    Steps(60);
    EXPECT_TRUE(LogHas("bad ring", eng::LogLevel::Error));
    // Both probes wrote their line. The throwing one logs before it calls its callback, so its own
    // entry is there as well.
    EXPECT_EQ(Lines("Area.TriggerEnter(Ball)").size(), 2u);
    EXPECT_TRUE(Logged("Ball.TriggerEnter(Area)"));
    // The later events of the pair must arrive too, so the exception may not upset the record of
    // who is touching.
    EXPECT_TRUE(Logged("Ball.TriggerExit(Area)"));
}

TEST_F(EventsTest, ReceiversMayChangeTheSceneWhileTheyListen) {
    struct Case {
        const char* name;
        std::function<void(eng::GameObject& area, eng::Collider& other)> act;
        bool ballHearsTheEnter;
    };
    // The area is a static trigger and hears first, so each action runs before the ball's turn.
    // The ball still hears when both objects are alive and active afterwards. It does not when one
    // was destroyed at once, the ball was deactivated or the scene was replaced.
    const Case cases[] = {
        {"destroy the other object now",
         [this](eng::GameObject&, eng::Collider& o) { engine.DestroyImmediate(o.gameObject()); },
         false},
        {"destroy itself at the end of the frame",
         [this](eng::GameObject& a, eng::Collider&) { engine.Destroy(a); }, true},
        // The other side is not handed a collider that is gone.
        {"destroy itself now",
         [this](eng::GameObject& a, eng::Collider&) { engine.DestroyImmediate(a); }, false},
        {"switch its trigger off",
         [](eng::GameObject& a, eng::Collider&) {
             // Switching off comes too late for the event being delivered: that one still reaches
             // the ball.
             a.GetComponent<eng::BoxCollider>()->SetEnabled(false);
         },
         true},
        {"deactivate the other object",
         [](eng::GameObject&, eng::Collider& o) { o.gameObject().SetActive(false); }, false},
        {"move to a layer that meets nothing",
         [this](eng::GameObject& a, eng::Collider&) {
             // Empties the row of layer 31 in a matrix that all cases share, which is why it is
             // filled again at the end of each case.
             for (int l = 0; l < 32; ++l) physics.SetLayerCollision(31, l, false);
             a.SetLayer(31);
         },
         true},
        {"add colliders and a body",
         [](eng::GameObject& a, eng::Collider&) {
             a.AddComponent<eng::SphereCollider>().radius = 3.0f;
             // Turns the area from a static collider into part of a kinematic body while its event
             // is still under way.
             a.AddComponent<eng::Rigidbody>().SetKinematic(true);
         },
         true},
        {"remove the other's body",
         [this](eng::GameObject&, eng::Collider& o) { engine.Destroy(*o.attachedRigidbody()); },
         true},
        {"scale both",
         [](eng::GameObject& a, eng::Collider& o) {
             // A size of zero for one side and three times the size for the other, both set
             // between the two halves of one event.
             a.transform().SetLocalScale(glm::vec3(0.0f));
             o.transform().SetLocalScale(glm::vec3(3.0f));
         },
         true},
        {"ask for a ray",
         [this](eng::GameObject&, eng::Collider&) {
             physics.Raycast({0, 10, 0}, {0, -1, 0});
         },
         true},
        // Everything goes, memory included, in the middle of the delivery.
        {"load another scene at once",
         [this](eng::GameObject&, eng::Collider&) { engine.LoadSceneNow(7); }, false},
    };
    // Registered once before the cases, for the one that loads it. The new scene brings a collider
    // of its own, so the world has something to take in after the change.
    engine.RegisterScene(7, "Elsewhere", [](eng::Engine& e) {
        auto& o = e.CreateObject("Fresh");
        o.AddComponent<eng::BoxCollider>().isTrigger = true;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        eng::GameObject& area = TriggerBox({0, 1, 0}, {2, 2, 2});
        // The first probe carries out the case's action, on the enter only. The second one, added
        // below, merely listens behind it.
        area.AddComponent<Probe>(&log).onTrigger = [&](const std::string& hook,
                                                       eng::Collider& other) {
            if (hook == "TriggerEnter") c.act(area, other);
        };
        area.AddComponent<Probe>(&log);
        // A Ref shows whether its object still exists, which the plain references cannot tell once
        // an action has destroyed something.
        eng::Ref<eng::GameObject> ball(&Runner(-3, 10));
        eng::Ref<eng::GameObject> areaRef(&area);
        Steps(40);
        // The area's second probe hears what the first did, unless the first destroyed it.
        EXPECT_EQ(Logged("Ball.TriggerEnter(Area)"), c.ballHearsTheEnter);
        // Holds for every case, since the first probe writes its line before the action runs.
        EXPECT_FALSE(Lines("Area.TriggerEnter(Ball)").empty());
        // Lets objects marked for destruction go at the end of a frame, so that the checks below
        // see only those that are left.
        Frames(2);
        if (ball) engine.DestroyImmediate(*ball);
        if (areaRef) engine.DestroyImmediate(*areaRef);
        Frames(1);
        // Undoes the case that cut layer 31 off, and changes nothing for the others.
        for (int l = 0; l < 32; ++l) physics.SetLayerCollision(31, l, true);
    }
}

TEST_F(EventsTest, AnEventNotYetBegunIsDroppedOnceAReceiverSwitchedItsColliderOff) {
    auto& area = TriggerBox({0, 1, 0}, {2, 2, 2});
    area.AddComponent<Probe>(&log).onTrigger = [&](const std::string& hook, eng::Collider&) {
        // Uses the first enter to switch the area off while a second one from the same step is
        // still waiting.
        if (hook == "TriggerEnter") area.GetComponent<eng::BoxCollider>()->SetEnabled(false);
    };
    // Two colliders of one body reach the area in the same step.
    auto& racer = engine.CreateObject("Racer");
    racer.transform().SetPosition({-3, 1, 0});
    racer.AddComponent<eng::SphereCollider>();
    // A height of 1.0 is twice the default radius, so the capsule is a ball of the sphere's size
    // at the same place and both reach the area in one step.
    racer.AddComponent<eng::CapsuleCollider>().height = 1.0f;
    auto& rb = racer.AddComponent<eng::Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetVelocity({10, 0, 0});
    racer.AddComponent<Probe>(&log);
    Steps(30);
    // The event that switched the area off still reached the racer; the second one never began.
    EXPECT_EQ(log,
              (std::vector<std::string>{"Area.TriggerEnter(Racer)", "Racer.TriggerEnter(Area)"}));
}

// A ring checks the racer's size before the racer grows on the same contact, and once the ring
// is taken (its trigger off) the racer's other collider does not take it a second time.
class Ring : public eng::Component {
    ENG_COMPONENT(Ring)
public:
    int taken = 0;
    void OnTriggerEnter(eng::Collider& other) override {
        // Guards against an enter that is delivered although the trigger has been switched off in
        // the meantime.
        if (!GetComponent<eng::BoxCollider>()->enabled()) return;
        // Looks at the racer's topmost object. The racer comes at 2.1, below the limit, but would
        // be at 2.175 after growing, so the ring counts nothing if the growth happens first.
        if (other.transform().Root()->LocalScale().x < 2.15f) {
            ++taken;
            GetComponent<eng::BoxCollider>()->SetEnabled(false);
        }
    }
};

class Grower : public eng::Component {
    ENG_COMPONENT(Grower)
public:
    int grown = 0;
    void OnTriggerEnter(eng::Collider& other) override {
        // The racer's colliders also meet the floor, and only the ring may make it grow.
        if (other.gameObject().name() != "Ring") return;
        ++grown;
        // Changes the scale in the middle of the delivery, so whoever hears after this sees the
        // new size.
        transform().SetLocalScale(transform().LocalScale() + glm::vec3(0.075f));
    }
};

TEST_F(EventsTest, TheRingSeesTheRacerBeforeItGrowsAndIsTakenOnce) {
    Floor();
    auto& ring = TriggerBox({0, 0.75f, 0}, {1.2f, 1.5f, 0.6f}, "Ring");
    auto& taker = ring.AddComponent<Ring>();
    auto& racer = engine.CreateObject("Racer");
    racer.transform().SetPosition({-4, 3, 0});
    // One growth step of 0.075 leads from here past the ring's limit of 2.15, which is what makes
    // the order of the two receivers visible.
    racer.transform().SetLocalScale(glm::vec3(2.1f));
    auto& solid = racer.AddComponent<eng::CapsuleCollider>();
    solid.center = {0, -0.66f, 0};
    solid.height = 1.32f;
    solid.radius = 0.35f;
    solid.friction = 0.0f;
    // With the minimum, the floor's friction cannot slow the racer down on its way to the ring.
    solid.frictionCombine = eng::MaterialCombine::Minimum;
    auto& hit = racer.AddComponent<eng::CapsuleCollider>();
    hit.center = solid.center;
    hit.height = solid.height;
    // Wider than the solid capsule, so this trigger reaches the ring first, by (0.5 - 0.35) * 2.1
    // = 0.315. The solid one would follow and take the ring again if it were still on.
    hit.radius = 0.5f;
    hit.isTrigger = true;
    auto& rb = racer.AddComponent<eng::Rigidbody>();
    // Keeps the racer upright and leaves only the turn about y free.
    rb.SetFreezeRotationAxes(true, false, true);
    auto& grower = racer.AddComponent<Grower>();
    Steps(60);  // lands
    rb.SetVelocity({6, 0, 0});
    Steps(60);
    EXPECT_EQ(taker.taken, 1);
    // Also counts enters that the racer hears, so a second one from its other collider would show
    // here.
    EXPECT_EQ(grower.grown, 1);
    EXPECT_NEAR(racer.transform().LocalScale().x, 2.175f, 1e-5f);
}

TEST_F(EventsTest, EventsNameTheChildColliderOfACompoundThatTouched) {
    auto& left = TriggerBox({-2, 5, 0}, {1, 1, 1}, "LeftArea");
    left.AddComponent<Probe>(&log);
    auto& right = TriggerBox({2, 5, 0}, {1, 1, 1}, "RightArea");
    right.AddComponent<Probe>(&log);
    auto& body = engine.CreateObject("Body");
    body.transform().SetPosition({0, 8, 0});
    // The hands lie under one body, each straight above the area on its own side.
    for (float x : {-2.0f, 2.0f}) {
        auto& hand = body.AddChild(x < 0 ? "LeftHand" : "RightHand");
        hand.transform().SetLocalPosition({x, 0, 0});
        hand.AddComponent<eng::SphereCollider>().radius = 0.3f;
        hand.AddComponent<Probe>(&log);
    }
    auto& rb = body.AddComponent<eng::Rigidbody>();
    rb.SetUseGravity(false);
    // Brings both hands down through the areas together, so the events of the two pairs have to be
    // kept apart.
    rb.SetVelocity({0, -3, 0});
    body.AddComponent<Probe>(&log);
    Steps(60);
    EXPECT_TRUE(Logged("LeftArea.TriggerEnter(LeftHand)"));
    EXPECT_TRUE(Logged("RightArea.TriggerEnter(RightHand)"));
    EXPECT_TRUE(Logged("LeftHand.TriggerEnter(LeftArea)"));
    // The body's object hears what its hands touch, although it has no collider itself.
    EXPECT_TRUE(Logged("Body.TriggerEnter(RightArea)"));
    // Each hand meets only the area below it, so an entry across the two sides would mean that the
    // wrong collider of the compound was named.
    EXPECT_TRUE(Lines("LeftArea.TriggerEnter(RightHand)").empty());
    EXPECT_TRUE(Lines("LeftHand.TriggerEnter(RightArea)").empty());
}

TEST_F(EventsTest, ACompoundsCollidersKeepTheirOwnLayers) {
    auto& floor = Floor();
    floor.SetLayer(10);
    floor.AddComponent<Probe>(&log);
    physics.SetLayerCollision(9, 10, false);
    auto& body = engine.CreateObject("Body");
    body.transform().SetPosition({0, 3, 0});
    body.AddComponent<eng::SphereCollider>();  // default layer: rests on the floor
    auto& ghost = body.AddChild("Ghost");
    ghost.SetLayer(9);
    // The lowest point of this sphere is 1.5 below the body. If it met the floor, the body would
    // rest at 1.5 and not at 0.5.
    ghost.transform().SetLocalPosition({0, -1, 0});  // lower, but passes through the floor
    ghost.AddComponent<eng::SphereCollider>();
    // Keeps the second sphere straight below the body.
    body.AddComponent<eng::Rigidbody>().SetFreezeRotation(true);
    Steps(100);
    EXPECT_NEAR(Y(body), 0.5f, 0.02f);
    EXPECT_TRUE(Logged("Floor.CollisionStay(Body)"));
    EXPECT_TRUE(Lines("(Ghost)").empty());
}

// A pair that goes on touching is told about as it is at each step, not as it began: the
// stays carry this step's speeds and contacts.
TEST_F(EventsTest, AStayDescribesThePairAsItIsNow) {
    auto& floor = Floor();
    auto& ball = Ball({0, 0.5f, 0});
    // The ball slides instead of rolling.
    Body(ball).SetFreezeRotation(true);
    std::vector<std::string> hooks;
    // As the last stay told it, and where the ball was then.
    glm::vec3 relativeVelocity{0.0f};
    float contactX = 0.0f, ballX = 0.0f;
    // Given no log to write to, this probe only passes events on to the callback.
    floor.AddComponent<Probe>(nullptr).onCollision = [&](const std::string& hook,
                                                         eng::Collision& c) {
        hooks.push_back(hook);
        if (hook != "CollisionStay") return;
        relativeVelocity = c.relativeVelocity();
        ASSERT_FALSE(c.contacts().empty());
        contactX = c.contacts().front().point.x;
        ballX = ball.transform().Position().x;
    };
    Steps(10);
    ASSERT_FALSE(hooks.empty());
    EXPECT_EQ(hooks.front(), "CollisionEnter");
    // The second speed has another size and the opposite sign, so values kept from the first run
    // cannot pass.
    for (float speed : {1.5f, -1.0f}) {
        SCOPED_TRACE(speed);
        // Friction would slow the ball down, so its speed along x is set again in each step. The
        // vertical speed is left to the simulation, which keeps the ball on the floor.
        auto& steer = ball.AddComponent<EveryStep>([&ball, speed] {
            eng::Rigidbody& rb = Body(ball);
            rb.SetVelocity({speed, rb.velocity().y, 0});
        });
        // Forgets the stays heard so far, so the check below proves that the contact went on
        // during this run.
        hooks.clear();
        Steps(10);
        EXPECT_NE(std::find(hooks.begin(), hooks.end(), "CollisionStay"), hooks.end());
        EXPECT_NEAR(relativeVelocity.x, speed, 1e-3f);  // the ball's speed minus the floor's
        // Under the ball as it began the step (at most a step behind), not where it began to slide.
        EXPECT_NEAR(contactX, ballX, 1.5f * std::abs(speed) * kDt);
        // Otherwise this component would go on setting its own speed against the one of the next
        // round.
        steer.SetEnabled(false);
    }
}

// Enter, stays, one exit, and the same again when the pair meets a second time; a body destroyed
// in the middle of a contact leaves its collider static: that pair ends with one exit.
TEST_F(EventsTest, EachMeetingHasOneEnterAndOneExit) {
    auto& floor = Floor();
    // Only the floor listens, so each meeting appears once in the log.
    floor.AddComponent<Probe>(&log);
    auto& ball = Ball({0, 0.5f, 0});
    Steps(5);
    for (int meeting = 0; meeting < 2; ++meeting) {
        SCOPED_TRACE(meeting);
        Body(ball).SetVelocity({0, 4, 0});  // up and back down
        Steps(60);
    }
    std::vector<std::string> seen = Lines("Floor.");
    // Collapse the stays: what is left is the sequence of meetings.
    std::erase(seen, "Floor.CollisionStay(Ball)");
    // The ball starts on the floor, which gives the first enter. Each of the two jumps adds an
    // exit and an enter, five entries in all.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Floor.CollisionEnter(Ball)", "Floor.CollisionExit(Ball)",
                                        "Floor.CollisionEnter(Ball)", "Floor.CollisionExit(Ball)",
                                        "Floor.CollisionEnter(Ball)"}));

    log.clear();
    // Removes the body and leaves the sphere collider in place. Two static solids produce no
    // events, so the running contact has to be closed with an exit, unlike that of a collider
    // which is switched off or destroyed.
    engine.Destroy(Body(ball));
    Steps(5);
    seen = Lines("Floor.");
    std::erase(seen, "Floor.CollisionStay(Ball)");  // until the end of the frame
    EXPECT_EQ(seen, (std::vector<std::string>{"Floor.CollisionExit(Ball)"}));
}

}  // namespace
}  // namespace physics_test
