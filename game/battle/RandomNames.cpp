/*
 * Draws names at random for two uses: PersonName builds a full name from the caller's own
 * generator, while the component picks one entry of words in Awake and puts it on the banner at
 * the first frame of a race outside battle mode. Pick never replaces a name already in lol.
 */
#include "game/battle/RandomNames.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/render/text_mesh.h"
#include "game/battle/Battle.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"

namespace {

// The person-name pool: short, easy to read on a board row.
constexpr const char* kFirstNames[] = {
    "Mila",  "Noah",  "Ava",   "Liam",  "Zoe",   "Omar",  "Lena",  "Hugo",  "Iris",  "Kai",
    "Nora",  "Theo",  "Sofia", "Leo",   "Maya",  "Ezra",  "Ines",  "Ravi",  "Yuki",  "Amir",
    "Elsa",  "Marco", "Priya", "Jonas", "Lucia", "Tariq", "Hana",  "Felix", "Aria",  "Diego",
    "Freya", "Mateo", "Keiko", "Samir", "Alba",  "Oscar", "Nadia", "Ivan",  "Chloe", "Tomas"};
constexpr const char* kLastNames[] = {
    "Okafor", "Lind",   "Moreau", "Tanaka", "Silva",  "Novak",  "Haddad", "Berg",    "Rossi",
    "Kovacs", "Nguyen", "Meyer",  "Costa",  "Ibarra", "Sato",   "Dubois", "Kaur",    "Fischer",
    "Ortiz",  "Petrov", "Jensen", "Mensah", "Alves",  "Kim",    "Larsen", "Ferrari", "Nowak",
    "Reyes",  "Yilmaz", "Brandt", "Quinn",  "Varga",  "Santos", "Holm",   "Mori",    "Adeyemi"};

template <std::size_t N>
const char* From(eng::Random& random, const char* const (&pool)[N]) {
    // Range must leave out its upper bound, or N would index past the pool.
    return pool[static_cast<std::size_t>(random.Range(0, static_cast<int>(N)))];
}

}  // namespace

std::string RandomNames::PersonName(eng::Random& random) {
    // Drawn in a statement of its own because C++ leaves the order of the two sides of + open; one
    // expression could swap the draws and change the names a seed gives.
    std::string first = From(random, kFirstNames);
    return first + " " + From(random, kLastNames);
}

void RandomNames::Awake() {
    _facecam.Reset(GetComponent<FaceCam>());
    if (!text) text.Reset(GetComponent<eng::TextMesh>());
    Pick();
}

void RandomNames::Pick() {
    if (lol.empty() && !words.empty())
        lol = words[static_cast<std::size_t>(random().Range(0, static_cast<int>(words.size())))];
}

void RandomNames::Update() {
    // Named once, on the first frame of the race; the battle names its bots itself.
    if (once || !GameManager::Start || Battle::BattleOn) return;
    // Set before the empty check, so a banner without words is not tried again.
    once = true;
    Pick();
    if (lol.empty()) return;
    if (text) text->text = lol;
    if (_facecam) _facecam->ChangeName(lol);
}

eng::Json RandomNames::Describe() const {
    return {{"lol", lol}, {"once", once}, {"words", words.size()}};
}
