#pragma once
// The free-hat preview: each time it shows, it draws one of the four hats at the end of the hat
// shop's list (hat indices 8 to 11), shows its picture on both images and its model among the
// hat models (indexed as every racer's hat holder is), and hides what it stands in front of.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng::ui {
class Image;
}

class FreeHead : public eng::Component {
    ENG_COMPONENT(FreeHead)
public:
    static constexpr int kFirstHat = 8;
    static constexpr int kLastHat = 11;

    // Scene values.
    eng::Ref<eng::ui::Image> headImg, headImgBack;
    std::vector<std::string> headList;   // hat pictures (sprite names) by hat index
    eng::Ref<eng::Transform> headSkins;  // its children: the hat models by hat index
    eng::Ref<eng::GameObject> shop;      // hidden while the preview shows

    void OnEnable() override;

    // The hat index drawn by the last showing; -1 before the first.
    int Drawn() const { return _drawn; }

    eng::Json Describe() const override { return {{"drawn", _drawn}}; }

private:
    int _drawn = -1;
};
