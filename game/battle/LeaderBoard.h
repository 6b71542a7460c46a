#pragma once
// The weekly leaderboard: the player's saved weekly position and score shown in the middle of
// generated rivals whose names, flags and scores sit just above and below them. A week starts
// when the board is first seen and lasts 7 days; when it runs out the position and score reset.
// The list rolls into view at the end of a won race.
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/tween_handle.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/platform/text_format.h"

namespace eng {
class GameObject;
class Transform;
namespace ui {
class Text;
}
}  // namespace eng
class PlayerMovement;

class LeaderBoard : public eng::Component {
    ENG_COMPONENT(LeaderBoard)
public:
    static constexpr const char* kLoginKey = "loginLB";
    static constexpr const char* kPlaceKey = "LeaderBoardPlace";
    static constexpr const char* kScoreKey = "LeaderBoardScore";
    static constexpr int kDefaultPlace = 1000;
    static constexpr double kWeekDays = 7.0;

    // Scene values.
    int howMuych = 10;                         // rows, the player's place included
    float rowSpacing = 120.0f;                 // between two list rows
    eng::Ref<eng::Transform> headRow;          // the rolling list: one scene row, the rest spawned
    const eng::Prefab* rowTemplate = nullptr;  // children: 1 name, 2 position, 3 score, 4 flag
    eng::Ref<eng::Transform> myRow;            // the player's row, over the list; 0 background
    std::string youSprite;
    std::string flagSprite;
    std::vector<std::string> flag;  // the rivals' flags
    int stars = 0;                  // 0..3
    eng::Ref<eng::GameObject> stars1, stars2, stars3, luminocanon;
    eng::Ref<eng::ui::Text> timeLeft;

    // Rows of the list, top first.
    std::vector<std::string> botName;
    std::vector<int> botFlag;
    std::vector<int> botScore;
    int rankedNb = kDefaultPlace;
    int myScore = 0;
    int rolls = 0;  // how often the board rolled in

    void Start() override;
    void FixedUpdate() override;

    // The end of a won race: shows the board and rolls the list to the player.
    void StartRoll();
    // Fills the list's rows (bound to the board's appearance).
    void AssignAllLeaderboard();
    void GenerateNameAI(int howmuch);

    // The week start as saved: the culture-independent form, or the device's general date and
    // time form that older saves hold. Nullopt for anything else.
    static std::optional<eng::DateTime> ReadLogin(std::string_view saved);
    // "6d  23h" for what is left of the week at `now`.
    static std::string TimeLeftText(double secondsLeft);

    const eng::DateTime& LoginLB() const { return _loginLB; }
    bool Rolling() const { return _vibrate; }
    eng::Json Describe() const override;

private:
    void LoadLogin();
    void SaveLogin(const eng::DateTime& start);
    void TimeLeftDate();
    void GenerateRivals();
    void GeneratePlayerRow();
    int Step();
    void WriteRow(eng::Transform& row, const std::string& name, const std::string& position,
                  int score, const std::string& flagName, const std::string* background);
    static std::string Position(int p);

    eng::DateTime _loginLB;
    eng::DateTime _currentDate, _startDate, _endDate;
    eng::Random _rowsRandom;
    int _hauteur = 6000;
    int _scoreNb = 0;
    int _max = 3;
    int _countScore = 10;
    int _whertoShow = 0;
    int _rankTmp = 0;
    bool _vibrate = false;
    int _countVibrate = 0;
    eng::Ref<PlayerMovement> _pm;
    eng::TweenHandle _roll;
    std::vector<eng::Ref<eng::Transform>> _rows;  // list rows, top first
};
