#pragma once

// The physics contract: a body's user data points to its clip, and the contact rules, the
// truck, the level builder, the bot and the state dump tell bodies apart by the clip's name and
// read and write the clip's dynamic properties by these keys. The level tables name their
// records with the same words.
namespace body {
// The truck's parts
inline constexpr char kChassis[] = "Masina";
inline constexpr char kCabin[] = "Corp";
inline constexpr char kFrontWheel[] = "RoataF";
inline constexpr char kBackWheel[] = "RoataB";
inline constexpr char kMiddleWheel[] = "Roata";
// A test body that only finds the finish
inline constexpr char kBot[] = "Bot";
// What a level is made of
inline constexpr char kTerrain[] = "terrain";
inline constexpr char kCheckPoint[] = "checkPoint";
inline constexpr char kDeath[] = "death";
inline constexpr char kHazard[] = "butoi";
inline constexpr char kFinish[] = "finish";
inline constexpr char kStar[] = "star";
inline constexpr char kNos[] = "nos";
inline constexpr char kNos1[] = "nos1";
}  // namespace body

// Dynamic properties of body clips
namespace prop {
inline constexpr char kFinished[] = "finished";  // the chassis (or the bot) reached the finish
inline constexpr char kNos[] = "nos";            // the chassis's boost, radians a second
inline constexpr char kOnBack[] = "onback";      // the chassis's steps left before it is righted
inline constexpr char kHit[] = "hit";            // a checkpoint already touched
}  // namespace prop
