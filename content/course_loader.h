#pragma once
// Course files: one JSON file per course (schema in content/courses/README.md), read into a
// description and built into a course template whose instance holds the whole course under one
// root. A malformed file is rejected with one message naming the file, the element and the
// field, e.g. "c3_elevator.json: platforms[2].size: expected three numbers".
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "content/track_prefabs.h"
#include "engine/core/prefab.h"

namespace content {

// The folder of the course files: $TORUS_COURSES_DIR when set, else the one beside the assets.
std::filesystem::path CoursesDir();

// The one reason a course file was rejected, already carrying the file and field names.
class CourseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CourseSlide {
    float x = 0.0f;
    SlideVariant variant = SlideVariant::Plain;
    bool lastRamp = false, trampo = false, elevator = false, tobo = false, podium = false;
    std::optional<float> length;  // empty: the path ends 2.5 short of the landing point
};

struct CourseExit {
    std::vector<CourseSlide> slides;
    float landing = 3.0f;            // how far past the next floor's arrival edge racers land
    std::optional<float> elevatorX;  // an elevator on the leaving edge, to a floor 8 higher
    struct Tobo {
        float x = 0.0f, length = 12.0f, drop = 3.0f;
    };
    std::optional<Tobo> toboggan;  // a toboggan from the leaving edge down to the next floor
};

// A speed or freeze pad on a platform; the platform's component knows it.
struct CoursePad {
    glm::vec2 at{0.0f};  // x and z from the platform's centre, on its top
    PadKind kind = PadKind::Random;
};

struct CoursePlatform {
    glm::vec3 at{0.0f};  // centre of the top face
    glm::vec3 size{14.0f, 1.0f, 16.0f};
    std::optional<glm::vec3> respawn;  // local to the platform
    float arrivalDepth = 7.0f;
    RingGroupLayout rings;
    glm::vec3 ringsAt{0.0f, 0.0f, 1.0f};
    CourseExit exit;
    std::optional<CoursePad> pad;
};

struct CourseGate {
    glm::vec3 at{0.0f};
    GateSign sign = GateSign::Random;
};

struct CourseDoor {
    glm::vec3 at{0.0f};
    float width = 4.0f, height = 3.0f;
};

struct CourseFinish {
    glm::vec3 at{0.0f};                    // the floor's top, middle of its arrival edge
    glm::vec3 floor{16.0f, 1.0f, 16.0f};   // the "Sol2" landing floor, reaching +z from `at`
    glm::vec3 trigger{12.0f, 6.0f, 8.0f};  // the "Finish" volume, from the arrival edge
    float doorZ = -1.0f;                   // the finish door, local z (over the last gap)
    int blocks = 6;                        // reward blocks past the podium
};

// A trampoline on a platform's top, throwing racers onto the next floor at its own x,
// `landing` past that floor's arrival edge, 1 over it.
struct CourseTrampoline {
    glm::vec3 at{0.0f};
    float landing = 3.0f;
    std::size_t platform = 0;  // the platform it stands on (found by the checks)
};

// A row of pieces along +z from `at` (their tops), falling one after another once a "Deleter"
// sweeps along them after the race has started.
struct CourseFallingPieces {
    glm::vec3 at{0.0f};
    float length = 9.6f;
    bool xrotate = false;
    float delay = 1.0f, seconds = 4.0f;
    int Count() const;  // pieces 1.2 apart filling the length
};

// Something `width` wide across the course, standing on a floor: checkpoints, confetti, stars.
struct CourseArch {
    glm::vec3 at{0.0f};
    float width = 12.0f;
};

// A bar of pieces `length` long along z, centred on `at`.
struct CourseBar {
    glm::vec3 at{0.0f};
    float length = 6.0f;
};

struct CourseDesc {
    std::string name;  // the file's stem
    std::vector<CoursePlatform> platforms;
    std::vector<CourseGate> gates;
    std::vector<CourseDoor> doors;
    std::optional<glm::vec3> rainbow;
    CourseFinish finish;
    std::vector<glm::vec3> gems;  // track gems, each floating over a floor
    std::vector<glm::vec3> keys;  // keys on the course, each floating over a floor
    std::optional<std::pair<glm::vec3, glm::vec3>> dead;  // centre, size; empty: under everything
    std::vector<CourseTrampoline> trampolines;
    std::vector<glm::vec3> springs;  // each on a floor's top
    std::vector<CourseFallingPieces> fallingPieces;
    std::vector<CourseArch> checkpoints;
    std::vector<CourseArch> confetti;
    std::vector<CourseArch> stars;     // rows of three, over the floor at `at`
    std::vector<glm::vec3> pickups;    // spinning pickups, each floating over a floor
    std::optional<glm::vec3> freeHat;  // the free-hat stand, on a floor's top
    std::vector<CourseBar> bars;

    // Where racers arriving over the exit of platform `i` land (world): one point per slide.
    std::vector<glm::vec3> LandingPoints(std::size_t i) const;
    // Where trampoline `i` throws racers (world).
    glm::vec3 TrampolineLanding(std::size_t i) const;
};

// How close under a floor's edge its death volume starts, and how far past its sides it
// reaches: a racer who steps off sinks slowly while still steering, and must meet it within a
// few seconds.
inline constexpr float kDeathBelowEdge = 0.5f;
inline constexpr float kDeathSideReach = 26.0f;
// How far under the lowest point of a slide's rail (or a toboggan's track) the volume stays: a
// racer at full size hangs 2.8 below the rail.
inline constexpr float kDeathBelowRide = 3.5f;

// The largest course file read, and the deepest nesting of lists and objects in it.
inline constexpr std::uintmax_t kMaxCourseFileBytes = 1u << 20;
inline constexpr int kMaxCourseDepth = 32;

// Reads one JSON file of the course folder (a course or the lists): a regular file of at most
// kMaxCourseFileBytes, nested at most kMaxCourseDepth deep. Throws CourseError naming the file.
nlohmann::ordered_json ReadCourseJson(const std::filesystem::path& path);
// Reads a course from its JSON value; `file` names it in the message. Throws CourseError.
CourseDesc ParseCourse(const nlohmann::ordered_json& json, const std::string& file);
// Reads a course file. Throws CourseError (an unreadable file or bad JSON included).
CourseDesc ReadCourseFile(const std::filesystem::path& path);
// Builds the course under `root` (the course template's root, at the world origin).
void BuildCourse(eng::GameObject& root, const CourseDesc& course);
// The course template of a description.
eng::Prefab CoursePrefab(CourseDesc course);
// Reads a course file into its template; a malformed file logs its one error and gives none.
std::optional<eng::Prefab> LoadCourse(const std::filesystem::path& path);

}  // namespace content
