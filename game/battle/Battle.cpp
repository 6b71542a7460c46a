/*
 * Runs a match whose state is kept in preferences, because the scene is reloaded between races.
 * Start restores the match or ends it; NextRound turns a finishing order into points, MakeRank
 * sorts them onto the board and PassiveMe1 reveals it. SendEndRound then reports the race and
 * moves the rank slider, while HoldsReload stays true until that has settled. battleName,
 * battleScore and BattleRank share one index, with racer 0 the player; board positions count from
 * 1 and follow the score instead.
 */
#include "game/battle/Battle.h"

#include <algorithm>
#include <functional>

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/platform/prefs.h"
#include "game/ads/GorskAds.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/outcome/EndManager.h"
#include "game/outcome/NumberCounter.h"
#include "game/outcome/WinOrDead.h"

namespace {

// Needs kTopRank + 1 entries, since RankName clamps to kTopRank and not to this array's size.
constexpr std::array<std::string_view, 6> kRankNames = {"Novice",   "Guardian", "Slayer",
                                                        "Champion", "Legend",   "God"};
// Entry k is the tag of racer k + 1, so the order here ties a finisher to its slot in the match
// lists.
constexpr std::array<std::string_view, 3> kRacerTags = {"Ennemy", "Ennemy1", "Ennemy2"};
constexpr float kSlideDelay = 0.35f;

// The rivals' names: one random full name from a small pool of first and family names.
std::string PersonName(eng::Random& rng) {
    static constexpr std::array<std::string_view, 24> kFirst = {
        "Liam",  "Olivia", "Noah", "Emma",       "Lucas", "Mia",  "Hugo",      "Zoe",
        "Mateo", "Aria",   "Leo",  "Chloe",      "Felix", "Nora", "Oscar",     "Ivy",
        "Ezra",  "Luna",   "Milo", "Maximilian", "Elena", "Theo", "Alexandra", "Sam"};
    static constexpr std::array<std::string_view, 24> kLast = {
        "Smith",   "Garcia", "Martin",     "Rossi",    "Novak",  "Kowalski", "Silva", "Moreau",
        "Jensen",  "Tanaka", "Okafor",     "Larsen",   "Dubois", "Fischer",  "Costa", "Ivanova",
        "Schmidt", "Brown",  "Vanderberg", "Petrovic", "Nguyen", "Haddad",   "Kaur",  "Lopez"};
    std::string name(kFirst[static_cast<std::size_t>(rng.Range(0, int(kFirst.size())))]);
    name += ' ';
    name += kLast[static_cast<std::size_t>(rng.Range(0, int(kLast.size())))];
    return name;
}

// The board's final points: the match points times 10, 5, 3 or 2 by position.
int FinalFactor(int position) { return WinOrDead::RoundFactor(position); }

template <class T>
T* ChildOf(const eng::Ref<eng::GameObject>& parent, int index) {
    if (!parent) return nullptr;
    eng::GameObject* c = parent->Child(static_cast<std::size_t>(index));
    return c ? c->GetComponent<T>() : nullptr;
}

void SetActive(const eng::Ref<eng::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

std::string_view Battle::RankName(int rank) {
    return kRankNames[static_cast<std::size_t>(std::clamp(rank, 0, kTopRank))];
}

// The order of checks matters: a match past its last round is closed before BattleOn is looked at,
// and the lists are measured before the banners read them. StartBattle(false) asks for a reload,
// hence the return after it.
void Battle::Start() {
    if (GameManager::Lvl && GameManager::Lvl->level == 1) DisableBattle();
    scoreRank = {100, 75, 50, 25};
    _playerNb = kRacers;
    // Keeps the rows' own backgrounds before FillRow can put youRow over one of them.
    for (std::size_t i = 0; i < row.size() && i < _rowSprite.size(); ++i) {
        if (auto* back = ChildOf<eng::ui::Image>(row[i], 0)) _rowSprite[i] = back->sprite;
    }
    LoadMatch();

    // NextRound stores the raised round, so the load after race 3 reads 4 and ends the match here.
    // StopBattle stores 1 again, or the next load would end it once more.
    if (_round > kRounds) {
        StartBattle(false);
        return;
    }
    if (!BattleOn) return;
    // A match whose saved lists are short or unreadable cannot be played on: end it cleanly.
    if (battleName.size() < kRacers || battleScore.size() < kRacers ||
        BattleRank.size() < kRacers) {
        StartBattle(false);
        return;
    }
    SetBattleButton(false);
    if (levelUI) levelUI->sprite = levelBackBlue;
    for (std::size_t i = 1; i < camName.size() && i < battleName.size(); ++i) {
        if (camName[i]) camName[i]->ChangeName(battleName[i]);
    }
    if (levelRound) levelRound->text = RoundTitle(_round);
}

// Ranks are forced into range because they index the name and sprite tables. Without a stored
// BattleOn the static keeps its value. List lengths are left for Start to check.
void Battle::LoadMatch() {
    BattleOn = eng::Prefs::HasKey("BattleOn") ? eng::Prefs::GetBool("BattleOn") : BattleOn;
    _rankNumber = std::clamp(eng::Prefs::GetInt("RankNumber", 0), 0, kTopRank);
    _rankSlider = std::clamp(eng::Prefs::GetInt("RankSlider", 0), 0, 100);
    _round = std::max(1, eng::Prefs::GetInt("Round", 1));
    BattleRank = eng::Prefs::GetIntList("BattleRank");
    for (int& r : BattleRank) r = std::clamp(r, 0, kTopRank);
    battleName = eng::Prefs::GetStringList("BattleName");
    battleScore = eng::Prefs::GetIntList("BattleScore");
}

void Battle::SaveLists() const {
    eng::Prefs::SetIntList("BattleRank", BattleRank);
    eng::Prefs::SetStringList("BattleName", battleName);
    eng::Prefs::SetIntList("BattleScore", battleScore);
}

std::string Battle::RoundTitle(int round) const {
    return round < kRounds ? "Round  " + std::to_string(round) + "/3" : std::string("Last Round");
}

void Battle::StartBattle(bool startus) {
    BattleOn = startus;
    if (GameManager::GorskAds) GameManager::GorskAds->youCanShowAds = true;
    eng::Prefs::SetBool("BattleOn", BattleOn);
    if (startus) {
        ResetBattle();
    } else {
        StopBattle();
    }
}

void Battle::ResetBattle() {
    if (GameManager::EndManager) GameManager::EndManager->Changesky();
    SetBattleButton(false);
    if (levelUI) levelUI->sprite = levelBackBlue;
    _round = 1;
    eng::Prefs::SetInt("Round", _round);

    battleName.clear();
    battleScore.clear();
    BattleRank.clear();
    eng::Random& rng = random();
    for (int i = 0; i < _playerNb; ++i) {
        battleScore.push_back(0);
        // A rival has an even chance to stand one rank above the player, for at most two rivals: a
        // player of rank 2 may face 3, 2 and 3. At the top rank the min keeps them level.
        if (i > 0 && _rankcount < 2 && rng.Range(0, 2) == 1) {
            BattleRank.push_back(std::min(_rankNumber + 1, kTopRank));
            ++_rankcount;
        } else {
            BattleRank.push_back(_rankNumber);
        }
    }

    const FaceCam* you = camName.empty() ? nullptr : camName[0].get();
    battleName.push_back(you ? you->GetName() : std::string("YOU"));
    for (int i = 1; i < _playerNb; ++i) {
        std::string name = PersonName(rng);
        // Cuts bytes, which equal characters here because the name pools are ASCII: "Maximilian
        // Vanderberg" becomes "Maximilian Van".
        if (name.size() > kNameLength) name.resize(kNameLength);
        if (static_cast<std::size_t>(i) < camName.size() && camName[i])
            camName[i]->ChangeName(name);
        battleName.push_back(std::move(name));
    }
    SaveLists();
    if (levelRound) levelRound->text = "Round " + std::to_string(_round) + "/3";
}

// Stores the cleared match before asking for the reload, so that the next Start finds no match to
// resume.
void Battle::StopBattle() {
    SetBattleButton(true);
    if (levelUI) levelUI->sprite = levelBack;
    _round = 1;
    eng::Prefs::SetInt("Round", _round);
    battleName.clear();
    battleScore.clear();
    BattleRank.clear();
    places.clear();
    SaveLists();
    const int level = GameManager::Lvl ? GameManager::Lvl->level : 1;
    if (levelRound) levelRound->text = "Level " + std::to_string(level);
    eng::Prefs::Save();
    GameManager::Reload();
}

void Battle::SetBattleButton(bool enabled) {
    if (battleUI) battleUI->interactable = enabled;
    if (battleImage) battleImage->sprite = enabled ? enableBtn : disableBtn;
}

void Battle::DisableBattle() {
    SetActive(notif, false);
    if (battleUI) battleUI->gameObject().SetActive(false);
    SetBattleButton(false);
}

// Expects the racers in finishing order, winner first. _round goes up before MakeRank, which
// recognises the final result by _round > kRounds; the title is set earlier because it names the
// race just run.
void Battle::NextRound(const std::vector<eng::Ref<eng::GameObject>>& players) {
    if (roundWin) roundWin->text = RoundTitle(_round);
    places.clear();
    _playerScore = 0;
    _round += 1;
    eng::Prefs::SetInt("Round", _round);

    // A missing racer leaves an empty tag, so those behind keep their own place and points.
    for (const auto& p : players) places.push_back(p ? p->tag() : std::string());
    for (std::size_t j = 0; j < places.size() && j < scoreRank.size(); ++j) {
        int racer = -1;
        if (places[j] == "Player") {
            racer = 0;
        } else {
            for (std::size_t k = 0; k < kRacerTags.size(); ++k) {
                if (places[j] == kRacerTags[k]) racer = static_cast<int>(k) + 1;
            }
        }
        // An unknown tag scores nothing but still uses up its place: if it came second, the third
        // racer still gets 50.
        if (racer < 0 || static_cast<std::size_t>(racer) >= battleScore.size()) continue;
        battleScore[static_cast<std::size_t>(racer)] += scoreRank[j];
        if (racer == 0) _playerScore = scoreRank[j];
    }
    _resultPending = true;
    _roundSent = false;
    MakeRank(false);
    // The result is shown over the end of the race; the payout's reload waits until it is seen.
    SetActive(youwonUI, true);
    BattleEndUI();
}

// Sorts a copy of the scores from high to low and then looks up the racer behind each value, so
// battleScore keeps its racer order. It also sets _myrank, which the payout and the slider gain
// depend on.
void Battle::MakeRank(bool remake) {
    eng::Prefs::SetIntList("BattleScore", battleScore);
    _ranking = battleScore;
    std::sort(_ranking.begin(), _ranking.end(), std::greater<>());

    std::vector<bool> placed(battleScore.size(), false);
    for (std::size_t i = 0; i < _ranking.size() && i < kRacers; ++i) {
        int b = -1;
        // Equal scores go to the lowest free index, so the player wins ties: {125, 175, 125, 75}
        // ranks racers 1, 0, 2, 3. Without placed, both 125s would find racer 0.
        for (std::size_t k = 0; k < battleScore.size(); ++k) {
            if (!placed[k] && battleScore[k] == _ranking[i]) {
                b = static_cast<int>(k);
                break;
            }
        }
        if (b < 0) continue;
        placed[static_cast<std::size_t>(b)] = true;
        const bool you = b == 0;
        if (you) _myrank = static_cast<int>(i) + 1;
        const int position = static_cast<int>(i) + 1;
        const int points = battleScore[static_cast<std::size_t>(b)];
        if (i < row.size()) FillRow(row[i], b, position, points, you, remake && you);
        // The multiplied points are for display; battleScore keeps the plain match total.
        if (_round > kRounds && i < rowEnd.size())
            FillRow(rowEnd[i], b, position, points * FinalFactor(position), you, remake && you);
    }
}

void Battle::FillRow(const eng::Ref<eng::GameObject>& r, int racer, int position, int points,
                     bool you, bool highlight) {
    if (!r) return;
    const auto ri = static_cast<std::size_t>(racer);
    if (auto* back = ChildOf<eng::ui::Image>(r, 0)) {
        const auto at = static_cast<std::size_t>(position - 1);
        // A bonus can lift the player from row 2 to row 1. Row 2 must then lose youRow, so a
        // rival's row gets back the sprite Start kept for that position.
        if (you)
            back->sprite = youRow;
        else if (at < _rowSprite.size() && !_rowSprite[at].empty())
            back->sprite = _rowSprite[at];
    }
    if (auto* name = ChildOf<eng::ui::Text>(r, 1))
        name->text = ri < battleName.size() ? battleName[ri] : std::string();
    if (auto* pos = ChildOf<eng::ui::Text>(r, 2)) pos->text = "  #" + std::to_string(position);
    if (auto* pts = ChildOf<eng::ui::Text>(r, 3)) pts->text = std::to_string(points);
    if (auto* icon = ChildOf<eng::ui::Image>(r, 4)) {
        const int rank = ri < BattleRank.size() ? BattleRank[ri] : 0;
        const auto at = static_cast<std::size_t>(std::clamp(rank, 0, kTopRank));
        if (at < rankSprite.size()) icon->sprite = rankSprite[at];
    }
    if (eng::GameObject* mark = r->Child(6)) {
        if (highlight) mark->SetActive(true);
        if (!you) mark->SetActive(false);
    }
}

// The match total is read at this moment, so a bonus from AddStars counts in the payout if it
// lands before this call.
void Battle::SendEndRound() {
    // One payout per race, whichever control sends it.
    if (_roundSent) return;
    _roundSent = true;
    if (GameManager::Wod && !battleScore.empty())
        GameManager::Wod->AfterRound(battleScore[0], _myrank);
    SlideOn();
}

// The gain is 10 at the lowest rank or 7 above it, times the factor for _myrank; a factor of 5
// gives 50 or 35. _before keeps the old value as the animation's start.
void Battle::SlideOn() {
    if (sliderus) sliderus->SetValue(static_cast<float>(_rankSlider));
    if (sliderTxt) sliderTxt->text = std::to_string(_rankSlider);
    _before = _rankSlider;
    const int k = _rankNumber == 0 ? 10 : 7;
    _rankSlider += k * WinOrDead::RoundFactor(_myrank);
    SlideOverRewarded();
}

// Settles a slider value the caller has already raised, with _before set to the old one. Going
// from 80 to 115 below the top rank adds one rank and keeps 15: the bar runs from 80 to 100, then
// DotSlideOver takes it from 0 to 15.
void Battle::SlideOverRewarded() {
    auto& tweens = eng::Tweens(engine());
    // A reward can arrive during an earlier slide, and two tweens on one target would fight over
    // its value.
    if (sliderus) tweens.KillTweensOf(*sliderus);
    if (sliderTxt) tweens.KillTweensOf(*sliderTxt);
    _rankNumber = std::min(_rankNumber, kTopRank);
    // This is still the old rank; after a rank-up the new one appears in DotSlideOver, once the
    // bar is full.
    ShowRank(_rankNumber);

    if (_rankSlider < 100) {
        AnimateSlider(_before, _rankSlider, false);
    } else if (_rankNumber < kTopRank) {
        _rankNumber += 1;
        _rankSlider -= 100;
        AnimateSlider(_before, 100, true);
    } else {
        if (sliderus) sliderus->gameObject().SetActive(false);
        SetActive(sliderYellow, true);
        _rankSlider = 100;
    }
    // Stores the final values while the bar is still moving, so a reload in mid-slide loses no
    // progress.
    eng::Prefs::SetInt("RankSlider", _rankSlider);
    eng::Prefs::SetInt("RankNumber", _rankNumber);
}

void Battle::AnimateSlider(int from, int to, bool thenDot) {
    auto& tweens = eng::Tweens(engine());
    // Whole seconds: a gain under 50 points jumps at once.
    const float secs = static_cast<float>((to - from) / 50);
    if (sliderus) {
        eng::Ref<eng::ui::Slider> s = sliderus;
        s->SetValue(static_cast<float>(from));
        auto handle = tweens.TweenFloat(
            *s, [s] { return s ? s->Value() : 0.0f; },
            [s](float v) {
                if (s) s->SetValue(v);
            },
            static_cast<float>(to), secs);
        handle.SetDelay(kSlideDelay);
        if (thenDot) {
            eng::Ref<Battle> self(this);
            handle.OnComplete([self] {
                if (self) self->DotSlideOver();
            });
        }
    }
    if (sliderTxt) {
        eng::Ref<eng::ui::Text> t = sliderTxt;
        // The running value lives in a float shared by getter and setter, so it is not parsed back
        // from the text. Adding 0.5 rounds to the nearest whole: 14.6 shows as 15.
        auto number = std::make_shared<float>(static_cast<float>(from));
        t->text = std::to_string(from);
        tweens
            .TweenFloat(
                *t, [number] { return *number; },
                [t, number](float v) {
                    *number = v;
                    if (t) t->text = std::to_string(static_cast<int>(v + 0.5f));
                },
                static_cast<float>(to), secs)
            .SetDelay(kSlideDelay);
    }
}

// Second leg after a rank-up: SlideOverRewarded has already put the new rank and the remainder
// into _rankNumber and _rankSlider.
void Battle::DotSlideOver() {
    if (sliderus) sliderus->SetValue(0.0f);
    ShowRank(_rankNumber);
    auto& tweens = eng::Tweens(engine());
    if (sliderus) tweens.KillTweensOf(*sliderus);
    if (sliderTxt) tweens.KillTweensOf(*sliderTxt);
    _before = 0;
    AnimateSlider(0, _rankSlider, false);
}

void Battle::ShowRank(int rank) {
    const auto at = static_cast<std::size_t>(std::clamp(rank, 0, kTopRank));
    if (rankImg && at < rankSprite.size()) rankImg->sprite = rankSprite[at];
    if (rankTxt) rankTxt->text = std::string(RankName(rank));
}

bool Battle::SliderMoving() const {
    auto& tweens = eng::Tweens(engine());
    return (sliderus && tweens.IsTweening(*sliderus)) ||
           (sliderTxt && tweens.IsTweening(*sliderTxt));
}

// False until a race has finished in this scene. A rank bonus taken after the payout starts the
// slider again, and so holds the reload again.
bool Battle::HoldsReload() const {
    if (!_resultPending) return false;
    return !_roundSent || SliderMoving() || GorskAds::InAds;
}

void Battle::BattleEndUI() { StartRoutine(PassiveMe1()); }

// Relies on NextRound having filled the rows through MakeRank; here they are switched on, one set
// for a round and the other for the final result.
eng::Routine Battle::PassiveMe1() {
    SetActive(skip, false);
    SetActive(skip3, false);
    SetActive(skipNo, false);
    SetActive(skip3No, false);
    SetActive(youwonUI, true);
    co_await eng::WaitSeconds{0.25};
    if (auto counter = WinOrDead::NumberCounter) {
        counter->text = countWin;
        counter->sign = "+";
        counter->SetValue(_playerScore);
    } else if (countWin) {
        countWin->text = "+" + std::to_string(_playerScore);
    }
    co_await eng::WaitSeconds{1.0};
    SetActive(battleBoardUI, true);
    const bool over = _round > kRounds;
    for (const auto& r : row) SetActive(r, !over);
    for (const auto& r : rowEnd) SetActive(r, over);
    ShowRank(_rankNumber);
    if (sliderus) sliderus->SetValue(static_cast<float>(_rankSlider));
    if (sliderTxt) sliderTxt->text = std::to_string(_rankSlider);
    const bool top = _rankNumber >= kTopRank && _rankSlider >= 100;
    if (sliderus) sliderus->gameObject().SetActive(!top);
    SetActive(sliderYellow, top);
    eng::Ref<eng::GameObject> shown = over ? skip : skip3;
    eng::Ref<eng::GameObject> no = over ? skipNo : skip3No;
    SetActive(shown, true);
    if (no) {
        no->SetActive(true);
        no->transform().SetLocalScale(glm::vec3(0.0f));
        eng::Tweens(engine()).Scale(no->transform(), 1.0f, 0.4f).SetDelay(2.0f);
    }
}

// The button is remembered so that AddPoints can switch it off when the reward arrives, not at the
// tap. The callback tests self because the component may be gone by then.
void Battle::PointReward(eng::Ref<eng::ui::Button> btn) {
    _btnDisable = btn;
    if (!GameManager::GorskAds) return;
    eng::Ref<Battle> self(this);
    GameManager::GorskAds->LaunchRewarded(
        "AddPoints",
        [self] {
            if (self) self->AddPoints();
        },
        "AddPoints", 50, btn ? eng::Ref<eng::GameObject>(&btn->gameObject()) : nullptr);
}

void Battle::StarReward(eng::Ref<eng::ui::Button> btn) {
    _btnDisable = btn;
    if (!GameManager::GorskAds) return;
    eng::Ref<Battle> self(this);
    GameManager::GorskAds->LaunchRewarded(
        "AddStars",
        [self] {
            if (self) self->AddStars();
        },
        "AddStars", 50, btn ? eng::Ref<eng::GameObject>(&btn->gameObject()) : nullptr);
}

// Raises the rank slider and leaves the match score alone: 70 becomes 120, which is one rank up
// with 20 left.
void Battle::AddPoints() {
    if (_btnDisable) _btnDisable->interactable = false;
    _before = _rankSlider;
    _rankSlider += 50;
    SlideOverRewarded();
}

// The board is rebuilt because 50 points can change the order; MakeRank also stores the new score
// and updates _myrank.
void Battle::AddStars() {
    if (_btnDisable) _btnDisable->interactable = false;
    if (!battleScore.empty()) battleScore[0] += 50;
    MakeRank(true);
}

void Battle::OnApplicationPause(bool paused) {
    if (paused) LeaveApp();
}
void Battle::OnApplicationFocus(bool focused) {
    if (!focused) LeaveApp();
}
void Battle::OnApplicationQuit() { LeaveApp(); }

// Pause, focus loss and quit can follow one another; StartBattle clears BattleOn, so the match is
// ended once. The InAds test keeps a match alive when an ad takes the focus.
void Battle::LeaveApp() {
    if (BattleOn && !GorskAds::InAds) StartBattle(false);
}

eng::Json Battle::Describe() const {
    return {{"_round", _round},
            {"battleName", battleName},
            {"battleScore", battleScore},
            {"places", places},
            {"_ranking", _ranking},
            {"_myrank", _myrank},
            {"_playerScore", _playerScore},
            {"_rankNumber", _rankNumber},
            {"_rankSlider", _rankSlider},
            {"_before", _before},
            {"_rankcount", _rankcount},
            {"holdsReload", HoldsReload()}};
}
