#pragma once
// A subsystem the frame loop drives at fixed points (physics, tweens, animators, the
// interface's event system, the renderer). The engine owns its systems.
namespace eng {

class GameObject;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Lower runs first within each phase.
    virtual int Order() const { return 0; }
    virtual void OnInput() {}                  // after input is polled
    virtual void OnFixedStep(float /*dt*/) {}  // after every FixedUpdate of one fixed step
    virtual void OnAnimate(float /*scaledDt*/) {}
    virtual void OnRender() {}
    virtual void OnEndOfFrame() {}
    virtual void OnObjectDestroyed(GameObject&) {}
    virtual void OnSceneUnloaded() {}
};

}  // namespace eng
