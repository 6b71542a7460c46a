#pragma once
// The game's shared assets: materials and meshes that several objects use at once, as
// material assets are shared in a scene (recolouring one recolours every user). They live for
// the process, like loaded assets; ResetAssets() gives tests fresh ones.
#include <array>

#include "engine/core/mesh.h"
#include "engine/render/material.h"
#include "game/GameTags.h"

namespace content {

struct Assets {
    // One ring material per racer number, each with a main colour and "_OutlineColor".
    std::array<eng::SharedMaterial, 4> ringMaterials;
    // The player's body and head, shared with the shops' display model.
    eng::SharedMaterial playerBody;
    eng::SharedMaterial playerHead;
    eng::SharedMaterial botBody;  // bots write their own copies
    eng::SharedMaterial hat;
    eng::SharedMaterial floor;
    eng::SharedMaterial floorEdge;
    eng::SharedMaterial lostRing;
    eng::SharedMaterial rainbow;
    eng::SharedMesh ringMesh;
    eng::SharedMesh bodyMesh;
    eng::SharedMesh headMesh;
    // The runner model's parts (the head is headMesh).
    eng::SharedMesh torsoMesh;
    eng::SharedMesh upperArmMesh;
    eng::SharedMesh lowerArmMesh;
    eng::SharedMesh upperLegMesh;
    eng::SharedMesh lowerLegMesh;
};

Assets& SharedAssets();
void ResetAssets();

// Layers of the game, by number (named in game/GameTags.h).
constexpr int kRacerLayer = ::layers::kRacer;
constexpr int kStopTweenLayer = ::layers::kStopTween;
constexpr int kHitBackLayer = ::layers::kHitBack;
constexpr int kGoBackToPlatLayer = ::layers::kGoBackToPlat;
constexpr int kSlideLayer = ::layers::kSlide;
constexpr int kLostRingLayer = ::layers::kLostRing;

}  // namespace content
