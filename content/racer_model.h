#pragma once
// The look of a racer's body, built by code: the runner (head, torso, two arms and two legs on
// pivots at the shoulders, elbows, hips and knees, posed by a RunnerPose from the body's
// animator) or the capsule look of earlier builds, kept for comparisons.
//
// Runner tree under the body, feet at the body's origin:
//   Rig / Spine / BodyMesh                        the torso
//             / Neck / HeadMesh, HatHolder / Hat0..Hat11
//             / ShoulderL|R / UpperArmL|R, ElbowL|R / LowerArmL|R
//       / HipL|R / UpperLegL|R, KneeL|R / LowerLegL|R
// The capsule look: BodyMesh, HeadMesh, HatHolder / Hat0..Hat11 straight under the body.
#include "engine/render/material.h"

namespace eng {
class GameObject;
}
class PlayerColor;

namespace content {

enum class RacerLook { Runner, Capsules };

// What a body wears: the body and head materials its colour component writes, and the hats'.
struct RacerSkin {
    eng::SharedMaterial body;
    eng::SharedMaterial head;
    eng::SharedMaterial hat;
    // A bot's: the torso takes its own copy of `body` here and the limbs wear that copy, so
    // the colour component's writes to `rend` reach the whole body and no other racer.
    bool ownCopy = false;
};

// Builds the model under `body` and points `colour`'s `rend` (the torso), `headRend` and `hat`
// (the holder of the 12 hats, all off) at it. The runner look also adds the body's RunnerPose.
void DressRacerBody(eng::GameObject& body, PlayerColor& colour, const RacerSkin& skin,
                    RacerLook look = RacerLook::Runner);

// Takes the model off `body` (its parts and its RunnerPose, at the end of the frame) and
// dresses it again in `look`, keeping the colour and hat it wears. For comparisons and tools.
void Redress(eng::GameObject& body, RacerLook look);

}  // namespace content
