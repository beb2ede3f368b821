#pragma once
// Names held in Unicode's composed form (NFC) with Qt's normalisation: a name typed or read with
// a letter and its combining accent is the same name as the one written with the accented letter.

// Hands Qt's composition, and what Qt knows of a letter's direction and joining, to the names'
// rules (SetNameComposition, SetNameLetters); every process that takes or reads names calls it once
// at start, before any name is read.
void InstallNameComposition();
