#pragma once

// The colours of the batch adoption sheet's texts and badges, named by role, so that the rules
// that choose them stay free of any drawing code. The sheet maps each to a colour: the three
// shared ones (blue, green, orange) and the badges' red and purple are fixed sRGB values; the
// others follow the widget's palette.
enum class BatchTone {
    Primary,
    Primary70, // primary at 70% opacity
    Secondary,
    Tertiary,
    Blue,
    Green,
    Orange,
    Red,
    Purple,
    SystemRed,   // the system's red (failed rows)
    SystemGreen, // the system's green (the summary strip's ready count)
};
