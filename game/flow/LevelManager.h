#pragma once
// The loader: one per process, kept across scene loads, with a progress bar that eases toward
// the load's progress while a scene loads.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"

class LevelManager : public eng::Component {
    ENG_COMPONENT(LevelManager)
public:
    static inline eng::Ref<LevelManager> Instance;

    eng::Ref<eng::GameObject> backBar;
    eng::Ref<eng::ui::Image> progressBar;  // its local scale x shows the progress

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void LoadScene(int index);
    bool Loading() const { return _loading; }

    static void ResetStatics();
    static eng::Json DescribeStatics();
    eng::Json Describe() const override;

private:
    eng::Routine LoadRoutine(int index);

    bool _once = true;
    glm::vec3 _target{0.0f, 1.0f, 1.0f};
    bool _loading = false;
};
