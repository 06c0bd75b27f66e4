# Draws the spectrograms of up to eight clips, two a row, each with its pitch over it and its
# name above, and saves the picture as a PNG. For looking at the consonants of the clips
# (aspiration, frication, the r-colour of er):
#   praat --run speech_spectrogram.praat OUT.png "title" CLIP.wav [CLIP.wav ...]
form Spectrograms
    sentence png
    sentence title
    sentence clip1
    sentence clip2
    sentence clip3
    sentence clip4
    sentence clip5
    sentence clip6
    sentence clip7
    sentence clip8
endform

path$ [1] = clip1$
path$ [2] = clip2$
path$ [3] = clip3$
path$ [4] = clip4$
path$ [5] = clip5$
path$ [6] = clip6$
path$ [7] = clip7$
path$ [8] = clip8$
n = 0
longest = 0
for k to 8
    if path$ [k] <> ""
        n += 1
        snd [n] = Read from file: path$ [k]
        name$ [n] = path$ [k]
        d = Get total duration
        longest = max (longest, d)
    endif
endfor

Erase all
Font size: 10
rows = (n + 1) div 2
for k to n
    row = (k - 1) div 2
    col = (k - 1) mod 2
    Select outer viewport: col * 5, col * 5 + 5, 0.4 + row * 2.6, 0.4 + row * 2.6 + 2.6
    selectObject: snd [k]
    spec = To Spectrogram: 0.005, 8000, 0.002, 20, "Gaussian"
    Paint: 0, longest, 0, 8000, 100, "yes", 50, 6, 0, "no"
    removeObject: spec
    Colour: "Black"
    Draw inner box
    Marks bottom every: 1, 0.1, "yes", "yes", "no"
    Marks left every: 1, 2000, "yes", "yes", "no"
    label$ = replace_regex$ (name$ [k], "^.*/", "", 0)
    parent$ = replace_regex$ (name$ [k], "/[^/]*$", "", 0)
    parent$ = replace_regex$ (parent$, "^.*/", "", 0)
    Text top: "no", parent$ + "/" + label$
endfor
Select outer viewport: 0, 10, 0, 0.4
Axes: 0, 1, 0, 1
Text: 0.5, "centre", 0.5, "half", title$
Select outer viewport: 0, 10, 0, 0.4 + rows * 2.6
Save as 300-dpi PNG file: png$
