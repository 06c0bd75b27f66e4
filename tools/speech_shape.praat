# Builds one speech clip from syllables spoken apart: each syllable is trimmed to its sound,
# given its pitch contour (and length and loudness) by overlap-add resynthesis, and the
# syllables are joined with their gaps. Optionally measures the finished clip's pitch.
#
# The job file, one instruction a line (fields separated by tabs):
#   out      PATH                       the clip to write (WAV)
#   range    LOW_HZ HIGH_HZ             the voice's level 1 and level 5
#   pad      LEAD TAIL                  silence before and after, in seconds
#   measure  0|1                        print the pitch figures of the finished clip
#   file     PATH                       the next syllable's sound
#   shape    GAP LENGTH GAIN_DB [T L]... gap before it, length factor of its voiced part,
#                                       loudness change, contour points (time 0..1 over the
#                                       voiced part, Chao level 1..5); no points keeps the
#                                       syllable's own pitch
# Printed when measuring:  measure VOICED_SECONDS CLIP_SECONDS  and  st V1 V2 ... (21 points
# over the longest voiced stretch, semitones re 100 Hz, "u" where unvoiced).
form Shape
    sentence job
endform

lines = Read Strings from raw text file: job$
n = Get number of strings
out$ = ""
low = 200
high = 400
lead = 0
tail = 0
measure = 0
pieces = 0
path$ = ""
rate = 22050
for i to n
    selectObject: lines
    line$ = Get string: i
    tab = index (line$, tab$)
    if tab > 0
        key$ = left$ (line$, tab - 1)
        rest$ = mid$ (line$, tab + 1, length (line$) - tab)
    else
        key$ = line$
        rest$ = ""
    endif
    if key$ = "out"
        out$ = rest$
    elsif key$ = "file"
        path$ = rest$
    elsif key$ = "range" or key$ = "pad" or key$ = "measure" or key$ = "shape"
        f$# = splitByWhitespace$# (rest$)
        if key$ = "range"
            low = number (f$# [1])
            high = number (f$# [2])
        elsif key$ = "pad"
            lead = number (f$# [1])
            tail = number (f$# [2])
        elsif key$ = "measure"
            measure = number (f$# [1])
        else
            if pieces = 0
                Create Sound from formula: "lead", 1, 0, max (lead, 0.001), rate, "0"
            endif
            gap = number (f$# [1])
            if gap > 0
                Create Sound from formula: "gap", 1, 0, gap, rate, "0"
            endif
            @piece: path$
        endif
    endif
endfor
if out$ = "" or pieces = 0
    exitScript: "the job names no clip or no syllable"
endif

# The lead silence, each syllable after its gap, the tail silence: in creation order.
Create Sound from formula: "tail", 1, 0, max (tail, 0.001), rate, "0"
select all
minusObject: lines
clip = Concatenate
# Keep the peaks clear of clipping without evening out the loudness of light syllables.
peak = Get absolute extremum: 0, 0, "None"
if peak > 0.97
    Scale peak: 0.97
endif
Save as WAV file: out$

if measure
    @measureClip: clip
endif

procedure piece: .path$
    .raw = Read from file: .path$
    .channels = Get number of channels
    if .channels > 1
        .mono = Convert to mono
        removeObject: .raw
        .raw = .mono
    endif
    .fs = Get sampling frequency
    if .fs <> rate
        .res = Resample: rate, 50
        removeObject: .raw
        .raw = .res
    endif
    # The sound: from the first to the last frame within 35 dB of the loudest.
    selectObject: .raw
    .int = To Intensity: 100, 0, "yes"
    .top = Get maximum: 0, 0, "Parabolic"
    .frames = Get number of frames
    .t0 = -1
    .t1 = -1
    for .j to .frames
        .v = Get value in frame: .j
        if .v <> undefined and .v > .top - 35
            .t = Get time from frame number: .j
            if .t0 < 0
                .t0 = .t
            endif
            .t1 = .t
        endif
    endfor
    removeObject: .int
    selectObject: .raw
    .dur = Get total duration
    .t0 = max (0, .t0 - 0.02)
    .t1 = min (.dur, .t1 + 0.02)
    .snd = Extract part: .t0, .t1, "rectangular", 1, "no"
    removeObject: .raw
    .len = number (f$# [2])
    .gain = number (f$# [3])
    .np = (size (f$#) - 3) div 2
    if .np > 0 or .len <> 1
        @shapeSyllable: .snd, .len, .np
        .out = shapeSyllable.result
        removeObject: .snd
        .snd = .out
    endif
    if .gain <> 0
        selectObject: .snd
        Formula: "self * 10 ^ (" + string$ (.gain) + " / 20)"
    endif
    pieces += 1
endproc

procedure shapeSyllable: .snd, .len, .np
    selectObject: .snd
    .dur = Get total duration
    .pitch = To Pitch: 0.005, 75, 600
    @voicedSpan: .pitch
    removeObject: .pitch
    .v0 = voicedSpan.t0
    .v1 = voicedSpan.t1
    # The contour runs over the loud part of the voicing: where the voice fades at the end a
    # pitch movement is barely heard (nor tracked).
    @loudSpan: .snd
    if loudSpan.t1 > loudSpan.t0
        .v0 = max (.v0, loudSpan.t0)
        .v1 = min (.v1, loudSpan.t1)
    endif
    if .v1 <= .v0
        .v0 = 0
        .v1 = .dur
    endif
    selectObject: .snd
    .man = To Manipulation: 0.01, 75, 600
    if .np > 0
        .pt = Create PitchTier: "contour", 0, .dur
        for .k to .np
            .frac = number (f$# [2 + 2 * .k])
            .level = number (f$# [3 + 2 * .k])
            .hz = low * (high / low) ^ ((.level - 1) / 4)
            Add point: .v0 + .frac * (.v1 - .v0), .hz
        endfor
        selectObject: .man, .pt
        Replace pitch tier
        removeObject: .pt
    endif
    if .len <> 1
        # Only the voiced part (the vowel) is lengthened; the consonant keeps its length.
        .dt = Create DurationTier: "length", 0, .dur
        Add point: max (0, .v0 - 0.001), 1
        Add point: .v0 + 0.01, .len
        Add point: .v1 - 0.01, .len
        Add point: min (.dur, .v1 + 0.001), 1
        selectObject: .man, .dt
        Replace duration tier
        removeObject: .dt
    endif
    selectObject: .man
    .result = Get resynthesis (overlap-add)
    removeObject: .man
endproc

# The first and last time within 20 dB of the loudest frame of a sound.
procedure loudSpan: .snd
    selectObject: .snd
    .int = To Intensity: 100, 0, "yes"
    .top = Get maximum: 0, 0, "Parabolic"
    .frames = Get number of frames
    .t0 = -1
    .t1 = -1
    for .j to .frames
        .v = Get value in frame: .j
        if .v <> undefined and .v > .top - 20
            .t = Get time from frame number: .j
            if .t0 < 0
                .t0 = .t
            endif
            .t1 = .t
        endif
    endfor
    removeObject: .int
endproc

# The longest run of voiced frames of a Pitch object; breaks of up to 50 ms (a frame or two
# the tracker misses) do not end a run.
procedure voicedSpan: .pitch
    selectObject: .pitch
    .frames = Get number of frames
    .step = Get time step
    .allowed = round (0.05 / .step)
    .t0 = 0
    .t1 = 0
    .best = -1
    .start = 0
    .last = 0
    for .j to .frames + .allowed + 1
        .voiced = 0
        if .j <= .frames
            .v = Get value in frame: .j, "Hertz"
            .voiced = .v <> undefined
        endif
        if .voiced
            if .start = 0
                .start = .j
            endif
            .last = .j
        elsif .start > 0 and .j - .last > .allowed
            if .last - .start > .best
                .best = .last - .start
                .t0 = Get time from frame number: .start
                .t1 = Get time from frame number: .last
            endif
            .start = 0
        endif
    endfor
endproc

procedure measureClip: .clip
    selectObject: .clip
    .dur = Get total duration
    .floor = max (60, low * 0.6)
    .pitch = To Pitch: 0.005, .floor, high * 1.5
    @voicedSpan: .pitch
    .v0 = voicedSpan.t0
    .v1 = voicedSpan.t1
    # Measured where it is heard: the loud part of the voicing.
    @loudSpan: .clip
    if loudSpan.t1 > loudSpan.t0
        .v0 = max (.v0, loudSpan.t0)
        .v1 = min (.v1, loudSpan.t1)
    endif
    selectObject: .pitch
    writeInfoLine: "measure ", fixed$ (.v1 - .v0, 4), " ", fixed$ (.dur, 4)
    .line$ = "st"
    for .k from 0 to 20
        .t = .v0 + (.v1 - .v0) * .k / 20
        .st = Get value at time: .t, "semitones re 100 Hz", "linear"
        if .st = undefined
            .line$ = .line$ + " u"
        else
            .line$ = .line$ + " " + fixed$ (.st, 2)
        endif
    endfor
    appendInfoLine: .line$
endproc
