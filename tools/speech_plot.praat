# Draws the pitch of four clips (a syllable in tones 1 to 4) over one time axis, with the
# speaker's range marked, and saves the picture as a PNG.
form Plot
    sentence png
    real low 190
    real high 380
    sentence tone1
    sentence tone2
    sentence tone3
    sentence tone4
endform

colour$ [1] = "Red"
colour$ [2] = "Blue"
colour$ [3] = "Green"
colour$ [4] = "Black"
path$ [1] = tone1$
path$ [2] = tone2$
path$ [3] = tone3$
path$ [4] = tone4$
longest = 0
for k to 4
    snd [k] = Read from file: path$ [k]
    d = Get total duration
    longest = max (longest, d)
    pitch [k] = To Pitch: 0.005, max (60, low * 0.6), high * 1.5
endfor

Erase all
Font size: 12
Line width: 2
Select outer viewport: 0, 8, 0, 5
for k to 4
    selectObject: pitch [k]
    Colour: colour$ [k]
    Draw: 0, longest, low * 0.8, high * 1.2, "no"
endfor
Line width: 1
Colour: "Grey"
Axes: 0, longest, low * 0.8, high * 1.2
for level to 5
    hz = low * (high / low) ^ ((level - 1) / 4)
    Draw line: 0, hz, longest, hz
    One mark right: hz, "no", "yes", "no", "level " + string$ (level)
endfor
Colour: "Black"
Draw inner box
Marks bottom every: 1, 0.1, "yes", "yes", "no"
Marks left every: 1, 50, "yes", "yes", "no"
Text bottom: "yes", "Time (s)"
Text left: "yes", "Pitch (Hz)"
Text top: "no", "ma in tones 1 (red), 2 (blue), 3 (green), 4 (black)"
Save as 300-dpi PNG file: png$
