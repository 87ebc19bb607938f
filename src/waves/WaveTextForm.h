#pragma once
// The text form of a wave read where it stands in a large text, such as the point sections of a scan
// file, without splitting the text into a list of lines first.
namespace ordexa {

class TextLineCursor;
class TWave;

// Reads the text form from the cursor's line on, as TWave::loadFromStringList reads it from a list;
// the cursor ends on the first line after the numeric block. On an error it stays where it was.
void readWaveTextForm(TWave& wave, TextLineCursor& lines, bool Xdata, bool Ydata, bool OtherData);
// Reads only the "#" lines of the text form (TWave::loadOtherDataFromStringList) from the cursor's line on.
bool readWaveOtherData(TWave& wave, TextLineCursor& lines);

} // namespace ordexa
