/*
 * Builds one set of materials and meshes on the first request and lends that same set to later
 * callers. Make() creates the whole set, Slot() holds it in a function-local static, and
 * SharedAssets() fills the slot when it is empty. After ResetAssets() the next request builds a
 * new set, so a reference to the old one must not be kept across a reset.
 */
#include "content/assets.h"

#include <memory>

#include "engine/render/mesh_generators.h"

namespace content {
namespace {

std::unique_ptr<Assets> Make() {
    auto a = std::make_unique<Assets>();
    const char* names[] = {"RingMat_Player", "RingMat_Ennemy", "RingMat_Ennemy1",
                           "RingMat_Ennemy2"};
    // The loop length comes from the array in Assets, so `names` needs an entry for each of its
    // four slots.
    for (std::size_t i = 0; i < a->ringMaterials.size(); ++i) {
        a->ringMaterials[i] =
            eng::MakeOutlinedMaterial(names[i], {1, 1, 1, 1}, {0.7f, 0.7f, 0.7f, 1}, 3.0f);
    }
    a->playerBody = eng::MakeMaterial("PlayerBody", {1, 1, 1, 1});
    a->playerHead = eng::MakeMaterial("PlayerHead", {1, 1, 1, 1});
    a->botBody = eng::MakeMaterial("BotBody", {1, 1, 1, 1});
    a->hat = eng::MakeMaterial("Hat", {0.95f, 0.85f, 0.2f, 1});
    a->floor = eng::MakeMaterial("Floor", {0.93f, 0.93f, 0.97f, 1});
    a->floorEdge = eng::MakeMaterial("FloorEdge", {0.55f, 0.62f, 0.85f, 1});
    a->lostRing =
        eng::MakeOutlinedMaterial("LostRing", {1, 0.85f, 0.3f, 1}, {0.6f, 0.5f, 0.15f, 1}, 2.0f);
    a->rainbow =
        eng::MakeOutlinedMaterial("Rainbow", {1, 0.4f, 0.8f, 1}, {0.6f, 0.2f, 0.5f, 1}, 3.0f);
    a->ringMesh = eng::meshes::Torus(0.45f, 0.12f, 32, 12);
    a->bodyMesh = eng::meshes::Capsule(0.35f, 1.0f);
    a->headMesh = eng::meshes::Sphere(0.32f);
    a->torsoMesh = eng::meshes::Capsule(0.27f, 0.80f, 16, 6);
    a->upperArmMesh = eng::meshes::Capsule(0.085f, 0.36f, 10, 4);
    a->lowerArmMesh = eng::meshes::Capsule(0.08f, 0.34f, 10, 4);
    a->upperLegMesh = eng::meshes::Capsule(0.115f, 0.40f, 10, 4);
    a->lowerLegMesh = eng::meshes::Capsule(0.10f, 0.36f, 10, 4);
    return a;
}

std::unique_ptr<Assets>& Slot() {
    static std::unique_ptr<Assets> assets;
    return assets;
}

}  // namespace

Assets& SharedAssets() {
    if (!Slot()) Slot() = Make();
    return *Slot();
}

void ResetAssets() { Slot().reset(); }

}  // namespace content
