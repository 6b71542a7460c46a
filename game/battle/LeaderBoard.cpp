/*
 * Turns the saved place and score into a board that drops into view. Start loads the week start,
 * then score and place, and only then checks the week, because that check may reset both values;
 * it also draws the rivals' names and flags. StartRoll later adds the scores, writes the rows and
 * starts the tween, while FixedUpdate ticks haptics until the tween's end clears _vibrate. The
 * lists botName, botFlag and botScore share one index with _rows, with the player's place at index
 * howMuych / 2 - 1.
 */
#include "game/battle/LeaderBoard.h"

#include <cmath>

#include "engine/anim/tween_system.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/object_pool.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/platform/haptics.h"
#include "engine/platform/prefs.h"
#include "engine/render/rich_text.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/battle/NameInputScript.h"
#include "game/battle/RandomNames.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerMovement.h"

namespace {

constexpr int kStartHeight = 6000;
constexpr int kHeightPerSecond = 1800;
constexpr int kTickEvery = 5;  // physics steps between two haptic ticks of the roll
constexpr int kRowsPerFloor = 10;
// After a reset the week has 7 days left; a clock that disagrees gets one more look, not an
// endless one.
constexpr int kWeekChecks = 2;

// Reads the same property SetHeight writes, so the roll's tween starts from the height just set:
// the anchored position for UI objects, the local position for others.
float Height(const eng::Transform& t) {
    if (auto* rect = t.gameObject().GetComponent<eng::ui::RectTransform>())
        return rect->anchoredPosition.y;
    return t.LocalPosition().y;
}

void SetHeight(eng::Transform& t, float y) {
    if (auto* rect = t.gameObject().GetComponent<eng::ui::RectTransform>()) {
        rect->anchoredPosition.y = y;
        return;
    }
    glm::vec3 p = t.LocalPosition();
    p.y = y;
    t.SetLocalPosition(p);
}

template <class T>
T* ChildComponent(const eng::Transform& row, int index) {
    eng::Transform* c = row.Child(index);
    return c ? c->gameObject().GetComponent<T>() : nullptr;
}

}  // namespace

std::optional<eng::DateTime> LeaderBoard::ReadLogin(std::string_view saved) {
    if (saved.find('T') != std::string_view::npos) {
        if (auto utc = eng::ParseIso8601Utc(saved)) return utc;
    }
    // Older saves wrote the local time in the device's general form.
    if (auto local = eng::ParseGeneral(saved, eng::DateTime::Kind::Local))
        return eng::ToUtc(*local);
    return std::nullopt;
}

// Whole days, then whole hours of the rest: 604799 s gives 6 and 86399 / 3600 = 23, so "6d  23h".
// Minutes are dropped.
std::string LeaderBoard::TimeLeftText(double secondsLeft) {
    const auto total = static_cast<long long>(secondsLeft);
    return std::to_string(total / 86400) + "d  " + std::to_string(total % 86400 / 3600) + "h";
}

// Rows above first place exist when the player ranks high: with 10 rows and place 3 the top row
// gets -1 and shows #PRO.
std::string LeaderBoard::Position(int p) { return p <= 0 ? "#PRO" : "#" + std::to_string(p); }

// Sets the pref and _loginLB together, since TimeLeftDate and the rivals' seed work from the field
// alone.
void LeaderBoard::SaveLogin(const eng::DateTime& start) {
    eng::Prefs::SetString(kLoginKey, eng::FormatIso8601Utc(start));
    _loginLB = start;
}

void LeaderBoard::LoadLogin() {
    if (!eng::Prefs::HasKey(kLoginKey)) {
        SaveLogin(eng::NowUtc());
        return;
    }
    const std::string saved = eng::Prefs::GetString(kLoginKey);
    if (auto start = ReadLogin(saved)) {
        // Kept as read; an older form is rewritten in the culture-independent one.
        if (saved != eng::FormatIso8601Utc(*start)) SaveLogin(*start);
        _loginLB = *start;
        return;
    }
    eng::Log::Error("LeaderBoard: unreadable \"loginLB\" \"" + saved +
                    "\"; the week starts again now");
    SaveLogin(eng::NowUtc());
}

void LeaderBoard::Start() {
    LoadLogin();
    _vibrate = false;
    _hauteur = kStartHeight;
    myScore = eng::Prefs::GetInt(kScoreKey, 0);
    rankedNb = eng::Prefs::GetInt(kPlaceKey, kDefaultPlace);
    _scoreNb = myScore;
    if (GameManager::Player) _pm.Reset(GameManager::Player->GetComponent<PlayerMovement>());

    _rows.clear();
    if (headRow) {
        // Takes the scene rows before any are spawned, as spawned rows become children of headRow
        // too and would be listed twice.
        for (int i = 0; i < headRow->ChildCount(); ++i) _rows.emplace_back(headRow->Child(i));
        if (rowTemplate) {
            auto& pool = eng::ObjectPool::Of(engine());
            // Starts at 1 because one row is already in the scene: howMuych = 10 spawns 9.
            for (int i = 1; i < howMuych; ++i) {
                auto& row =
                    pool.Spawn(*rowTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), headRow.get());
                _rows.emplace_back(&row.transform());
            }
        }
        // Top row first, one row height apart.
        const float spacing = rowSpacing;
        for (std::size_t i = 0; i < _rows.size(); ++i)
            SetHeight(*_rows[i], -spacing * static_cast<float>(i));
    }
    TimeLeftDate();
}

// Only the pass that finds time left draws rivals, so after a reset the new week start seeds them.
void LeaderBoard::TimeLeftDate() {
    for (int check = 0; check < kWeekChecks; ++check) {
        _currentDate = eng::NowUtc();
        _startDate = _loginLB;
        _endDate = eng::AddDays(_loginLB, kWeekDays);
        const double left = eng::DifferenceSeconds(_endDate, _currentDate);
        const auto total = static_cast<long long>(left);  // toward zero, as days and hours are
        const long long d = total / 86400;
        const long long h = total % 86400 / 3600;
        // Less than one hour left gives d = 0 and h = 0 and counts as over, as does a negative
        // rest, so the label is not written as 0d 0h.
        if (h > 0 || d > 0) {
            GenerateRivals();
            if (timeLeft) timeLeft->text = TimeLeftText(left);
            return;
        }
        // The week is over: a new one starts now, from the bottom.
        SaveLogin(_currentDate);
        rankedNb = kDefaultPlace;
        myScore = 0;
        eng::Prefs::SetInt(kScoreKey, 0);
        eng::Prefs::SetInt(kPlaceKey, kDefaultPlace);
    }
    eng::Log::Error("LeaderBoard: the new week has no time left; the clock is not moving on");
}

void LeaderBoard::GenerateRivals() {
    if (howMuych < 2) return;
    // The rows' names, flags and score steps come from a source of their own, seeded by the
    // week: the same week shows the same rivals, and drawing them does not change the race's
    // own random draws (the bots' choices).
    const auto week = static_cast<std::uint64_t>(_loginLB.wallMs);
    _rowsRandom.Seed(static_cast<std::uint32_t>(week ^ (week >> 32)));
    // With 10 rows n is 5: five names go to the front and five to the back, so the first one drawn
    // lands in row 4. Names, flags and later score steps read one stream, so changing the order or
    // number of draws changes a week's board.
    const int n = howMuych / 2;
    for (int i = 0; i < n; ++i)
        botName.insert(botName.begin(), RandomNames::PersonName(_rowsRandom));
    for (int i = 0; i < n; ++i) botName.push_back(RandomNames::PersonName(_rowsRandom));
    const int flags = static_cast<int>(flag.size());
    for (int i = 0; i < n; ++i) botFlag.insert(botFlag.begin(), _rowsRandom.Range(0, flags));
    for (int i = 0; i < n; ++i) botFlag.push_back(_rowsRandom.Range(0, flags));
}

// Above 50, neighbouring rows differ by 1 or 2, since Range leaves out its upper bound; at 50 or
// less they differ by exactly 1 and nothing is drawn from _rowsRandom.
int LeaderBoard::Step() { return _scoreNb > 50 ? _rowsRandom.Range(1, 3) : 1; }

void LeaderBoard::AssignAllLeaderboard() {
    const int n = howMuych / 2;
    _whertoShow = n;
    _scoreNb = myScore;
    _max = 3;
    _countScore = kRowsPerFloor;
    botScore.clear();  // written anew each time the board appears

    if (stars >= 1 && stars1) stars1->SetActive(true);
    if (stars >= 2 && stars2) stars2->SetActive(true);
    if (stars == 3 && stars3 && luminocanon) {
        stars3->SetActive(true);
        luminocanon->SetActive(true);
    }

    // Above the player's place, built upward.
    for (int i = 0; i < n - 1; ++i) {
        // With n = 5 and a score of 20 the loop leaves 24, 23, 22, 21 at indices 0 to 3, and the
        // player's 20 follows at index 4.
        _scoreNb += Step();
        botScore.insert(botScore.begin(), _scoreNb);
    }
    // From the player's place down: scores sink to a floor, stay on it for up to ten rows per
    // floor value, and end at 0.
    _scoreNb = myScore;
    if (myScore < 3) _max = myScore == 2 ? 2 : 1;
    for (int i = 0; i < n + 1; ++i) {
        // Score 5 in six rows gives 5, 4, 3, 3, 3, 3: _scoreNb keeps sinking while _max is what
        // gets written. In a longer list ten 3s are followed by ten 2s, ten 1s and then zeros.
        if (_countScore == 0 && _max >= 2) {
            _max -= 1;
            _countScore = kRowsPerFloor;
        }
        if (i > 0) _scoreNb -= Step();
        int score = _scoreNb;
        if (_scoreNb <= _max) {
            if (_countScore >= 1) {
                score = _max;
                _countScore -= 1;
            } else {
                score = 0;
                _scoreNb = 0;
            }
        }
        botScore.push_back(score);
    }

    GenerateNameAI(howMuych);
}

void LeaderBoard::GenerateNameAI(int) {
    // Puts rankedNb in the player's row: place 1000 and _whertoShow 5 give 995, so row 0 is 996,
    // row 4 is 1000 and row 9 is 1005.
    _rankTmp = rankedNb - _whertoShow;
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        if (!_rows[i]) continue;
        const int p = static_cast<int>(i) + _rankTmp + 1;
        // Escaped here and not in WriteRow, since the player's name reaches WriteRow already
        // escaped and would be escaped twice. Rows past the end of a list get an empty name, score
        // 0 and no flag.
        const std::string name =
            i < botName.size() ? eng::EscapeRichText(botName[i]) : std::string();
        const int score = i < botScore.size() ? botScore[i] : 0;
        std::string flagName;
        if (i < botFlag.size() && botFlag[i] >= 0 && botFlag[i] < static_cast<int>(flag.size()))
            flagName = flag[static_cast<std::size_t>(botFlag[i])];
        WriteRow(*_rows[i], name, Position(p), score, flagName, nullptr);
    }
}

// A null background leaves child 0 as it is, which is how the list rows keep theirs; the player's
// row passes youSprite.
void LeaderBoard::WriteRow(eng::Transform& row, const std::string& name,
                           const std::string& position, int score, const std::string& flagName,
                           const std::string* background) {
    if (background) {
        if (auto* image = ChildComponent<eng::ui::Image>(row, 0)) image->sprite = *background;
    }
    // Names are shown as written, whatever they hold.
    if (auto* t = ChildComponent<eng::ui::Text>(row, 1)) t->text = name;
    if (auto* t = ChildComponent<eng::ui::Text>(row, 2)) t->text = position;
    if (auto* t = ChildComponent<eng::ui::Text>(row, 3)) t->text = std::to_string(score);
    if (auto* image = ChildComponent<eng::ui::Image>(row, 4)) image->sprite = flagName;
}

void LeaderBoard::StartRoll() {
    ++rolls;
    for (int i = 0; i < transform().ChildCount(); ++i)
        transform().Child(i)->gameObject().SetActive(true);
    AssignAllLeaderboard();  // the board's appearance
    GeneratePlayerRow();
}

void LeaderBoard::GeneratePlayerRow() {
    if (myRow) {
        // The banner's name is already in its shown form.
        std::string name = NameInputScript::kDefaultName;
        if (_pm && _pm->fc) name = _pm->fc->GetName();
        WriteRow(*myRow, name, Position(rankedNb), myScore, flagSprite, &youSprite);
    }
    _hauteur = myScore <= 2 ? 3500 : myScore == 3 ? 4000 : kStartHeight;
    // Integer division drops the fraction: 3500 gives 1 s, 4000 gives 2 s and 6000 gives 3 s.
    const int seconds = _hauteur / kHeightPerSecond;
    auto& tweens = eng::Tweens(engine());
    if (headRow) {
        // Stops a roll still under way; two tweens would write the same height.
        _roll.Kill();
        SetHeight(*headRow, static_cast<float>(_hauteur));
        // The callbacks hold Refs and test them, as the list or this board may be gone before the
        // tween ends.
        eng::Ref<eng::Transform> list = headRow;
        eng::Ref<LeaderBoard> self(this);
        _vibrate = true;
        _countVibrate = 0;
        _roll = tweens
                    .TweenFloat(
                        *headRow, [list] { return list ? Height(*list) : 0.0f; },
                        [list](float y) {
                            if (list) SetHeight(*list, y);
                        },
                        0.0f, static_cast<float>(seconds))
                    .OnComplete([self] {
                        if (self) self->_vibrate = false;
                    });
    }
    if (myRow) {
        eng::Ref<eng::Transform> row = myRow;
        tweens.Scale(*myRow, 1.2f, 0.75f).SetEase(eng::Ease::OutBack);
        // Fires 0.4 s after the roll's duration, at 3.4 s for a drop of 6000, and settles the row
        // from scale 1.2 to 1.012.
        tweens.DelayedCall(static_cast<float>(seconds) + 0.4f, [row] {
            if (!row) return;
            eng::Tweens(row->gameObject().engine()).Scale(*row, 1.012f, 0.1f);
            eng::Haptics::Medium();
        });
    }
}

void LeaderBoard::FixedUpdate() {
    if (!_vibrate) return;
    if (++_countVibrate % kTickEvery == 0) eng::Haptics::Light();
}

eng::Json LeaderBoard::Describe() const {
    return {{"rolls", rolls},
            {"loginLB", eng::FormatIso8601Utc(_loginLB)},
            {"rankedNb", rankedNb},
            {"myScore", myScore},
            {"timeLeft", timeLeft ? eng::Json(timeLeft->text) : eng::Json(nullptr)},
            {"botName", botName},
            {"botFlag", botFlag},
            {"botScore", botScore},
            {"rolling", _vibrate}};
}
