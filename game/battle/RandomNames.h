#pragma once
// A bot's name: picked from a word list when the banner is created and written on the banner
// once the level has started (outside battle mode).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Random;
class TextMesh;
}  // namespace eng
class FaceCam;

class RandomNames : public eng::Component {
    ENG_COMPONENT(RandomNames)
public:
    std::vector<std::string> words;  // scene content
    std::string lol;                 // the chosen name
    eng::Ref<eng::TextMesh> text;    // the banner's text
    bool once = false;

    void Awake() override;
    void Update() override;

    // One random full name ("Mila Okafor"), for rivals who need a person's name.
    static std::string PersonName(eng::Random& random);

    eng::Json Describe() const override;

private:
    void Pick();

    eng::Ref<FaceCam> _facecam;
};
