# Builds one speech clip from syllables spoken apart: each syllable is trimmed to its sound,
# cleared of its DC offset (espeak-ng starts affricates with a step that clicks), given its
# pitch contour (and length and loudness) by overlap-add resynthesis, and the syllables are
# joined with their gaps. Optionally measures the finished clip.
#
# The job file, one instruction a line (fields separated by tabs):
#   out      PATH                       the clip to write (WAV)
#   range    LOW_HZ HIGH_HZ             the voice's level 1 and level 5
#   pad      LEAD TAIL                  silence before and after, in seconds
#   measure  0|1                        print the figures of the finished clip
#   formant  0|1                        print its third formant too (with measure)
#   phrase                              the next syllable begins a phrase
#   file     PATH                       the next syllable's sound
#   trim     LEAD TAIL [TAIL_DB]        sound kept before its first and after its last loud
#                                       frame (default 0.02 0.02), and how far below its
#                                       loudest its last loud frame may lie (default 35 dB)
#   onset    SECONDS                    its consonant before the voice, from the first sound
#                                       to the voicing, is stretched or shortened to this
#   hold     SECONDS                    its voiced part lasts at least this long
#   rhotic   F3_HZ FROM                 its third formant glides down to F3_HZ, from FROM
#                                       (0..1 over its voiced part) on
#   shape    GAP LENGTH GAIN_DB [T L]... gap before it (negative: cross-fade into the
#                                       syllable before by that much), length factor of its voiced part,
#                                       loudness change, contour points (time 0..1 over the
#                                       voiced part, Chao level 1..5); no points keeps the
#                                       syllable's own pitch. It ends the syllable's lines.
# Printed when measuring:  measure VOICED_SECONDS CLIP_SECONDS  and  st V1 V2 ... (21 points
# over the loud part of the longest voiced stretch, semitones re 100 Hz, "u" where unvoiced);
# voicing SECONDS (the longest voiced stretch); onset SECONDS (from the first frame within
# 35 dB of the clip's peak, in 5 ms steps, to the first of 20 ms of voiced pitch frames, the
# voicing threshold 0.6);
# f3 START END (mean third formant over the first 15 % and the last 40 % of the voicing).
# Printed whenever a phrase has two syllables or more:  gap SECONDS (the longest stretch more
# than 35 dB below the clip's peak inside any phrase, up to the loudest moment of its last
# syllable).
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
formant = 0
pieces = 0
path$ = ""
rate = 22050
# The syllable's own settings, reset after each syllable.
trimLead = 0.02
trimTail = 0.02
tailDb = 35
onsetTarget = 0
hold = 0
rhoticHz = 0
rhoticFrom = 0
# Where each phrase lies in the clip: the running time of the pieces made so far.
cursor = 0
phrases = 0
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
    f$# = splitByWhitespace$# (rest$)
    if key$ = "out"
        out$ = rest$
    elsif key$ = "file"
        path$ = rest$
    elsif key$ = "range"
        low = number (f$# [1])
        high = number (f$# [2])
    elsif key$ = "pad"
        lead = number (f$# [1])
        tail = number (f$# [2])
    elsif key$ = "measure"
        measure = number (f$# [1])
    elsif key$ = "formant"
        formant = number (f$# [1])
    elsif key$ = "trim"
        trimLead = number (f$# [1])
        trimTail = number (f$# [2])
        if size (f$#) > 2
            tailDb = number (f$# [3])
        endif
    elsif key$ = "onset"
        onsetTarget = number (f$# [1])
    elsif key$ = "hold"
        hold = number (f$# [1])
    elsif key$ = "rhotic"
        rhoticHz = number (f$# [1])
        rhoticFrom = number (f$# [2])
    elsif key$ = "phrase"
        phrases += 1
        phraseSyllables [phrases] = 0
    elsif key$ = "shape"
        if pieces = 0
            Create Sound from formula: "lead", 1, 0, max (lead, 0.001), rate, "0"
            cursor = max (lead, 0.001)
        endif
        gap = number (f$# [1])
        if gap > 0
            Create Sound from formula: "gap", 1, 0, gap, rate, "0"
            cursor += gap
        endif
        @piece: path$
        if phrases = 0
            phrases = 1
            phraseSyllables [1] = 0
        endif
        selectObject: piece.snd
        pieceDur = Get total duration
        pieceInt = To Intensity: 100, 0.005, "yes"
        pieceLoudest = Get time of maximum: 0, 0, "Parabolic"
        removeObject: pieceInt
        if gap < 0 and phraseSyllables [phrases] > 0
            # A negative gap: the syllable cross-fades into the one before it.
            selectObject: lastPiece, piece.snd
            joined = Concatenate with overlap: min (-gap, pieceDur / 2)
            removeObject: lastPiece, piece.snd
            lastPiece = joined
            cursor -= min (-gap, pieceDur / 2)
        else
            lastPiece = piece.snd
        endif
        if phraseSyllables [phrases] = 0
            phraseStart [phrases] = cursor
        endif
        lastPeak [phrases] = cursor + pieceLoudest
        phraseSyllables [phrases] += 1
        cursor += pieceDur
        phraseEnd [phrases] = cursor
        trimLead = 0.02
        trimTail = 0.02
        tailDb = 35
        onsetTarget = 0
        hold = 0
        rhoticHz = 0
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

writeInfoLine: "clip"
if measure
    @measureClip: clip
endif
@phraseGaps: clip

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
    # No DC offset: espeak-ng begins an affricate with a step (a click at the clip's start)
    # and holds the offset through its closure.
    selectObject: .raw
    .hp = Filter (pass Hann band): 60, 0, 30
    removeObject: .raw
    .raw = .hp
    @liftConsonant: .raw
    # The sound: from the first frame within 35 dB of the loudest to the last within tailDb.
    @soundSpan: .raw, 35
    .t0 = soundSpan.t0
    @soundSpan: .raw, tailDb
    .t1 = soundSpan.t1
    selectObject: .raw
    .dur = Get total duration
    .t0 = max (0, .t0 - trimLead)
    .t1 = min (.dur, .t1 + trimTail)
    .snd = Extract part: .t0, .t1, "rectangular", 1, "no"
    removeObject: .raw
    if rhoticHz > 0
        @rColour: .snd, rhoticHz, rhoticFrom
        removeObject: .snd
        .snd = rColour.result
    endif
    if onsetTarget > 0
        @aspirate: .snd, onsetTarget
        if aspirate.result <> .snd
            removeObject: .snd
            .snd = aspirate.result
        endif
    endif
    .len = number (f$# [2])
    .gain = number (f$# [3])
    .np = (size (f$#) - 3) div 2
    if .np > 0 or .len <> 1 or hold > 0
        @shapeSyllable: .snd, .len, .np
        .out = shapeSyllable.result
        removeObject: .snd
        .snd = .out
    endif
    selectObject: .snd
    if .gain <> 0
        Formula: "self * 10 ^ (" + string$ (.gain) + " / 20)"
    endif
    # Soft edges, so no syllable starts or stops on a step.
    .d = Get total duration
    Formula: "self * min (1, x / 0.004) * min (1, (" + string$ (.d) + " - x) / 0.004)"
    pieces += 1
endproc

# A consonant before the voice as loud as a listener needs it: espeak-ng's fricatives (x, sh,
# s, h, f) lie 35-45 dB below their vowel, so faint that inside a phrase they sound like a
# break. Whatever comes before the voice is raised (by up to 15 dB) until its loudest frame
# is 22 dB below the syllable's loudest; louder consonants are left as they are.
procedure liftConsonant: .snd
    @voicePitch: .snd, 75, 600
    @voiceStart: voicePitch.pitch
    removeObject: voicePitch.pitch
    .v = voiceStart.t
    if .v <> undefined and .v > 0.04
        selectObject: .snd
        .int = To Intensity: 100, 0.005, "yes"
        .top = Get maximum: 0, 0, "Parabolic"
        .level = Get maximum: 0, .v - 0.025, "Parabolic"
        removeObject: .int
        if .level <> undefined and .level < .top - 22
            .gain = 10 ^ (min (15, .top - 22 - .level) / 20)
            .end = .v - 0.01
            selectObject: .snd
            Formula: "if x < " + string$ (.end) + " then self * " + string$ (.gain) + " else if x < " + string$ (.end + 0.02) + " then self * (" + string$ (.gain) + " + (1 - " + string$ (.gain) + ") * (x - " + string$ (.end) + ") / 0.02) else self fi fi"
        endif
    endif
endproc

# The first and last frame of a sound within DB of its loudest (intensity in 5 ms steps).
procedure soundSpan: .snd, .db
    selectObject: .snd
    .int = To Intensity: 100, 0.005, "yes"
    .top = Get maximum: 0, 0, "Parabolic"
    .frames = Get number of frames
    .t0 = -1
    .t1 = -1
    for .j to .frames
        .v = Get value in frame: .j
        if .v <> undefined and .v > .top - .db
            .t = Get time from frame number: .j
            if .t0 < 0
                .t0 = .t
            endif
            .t1 = .t
        endif
    endfor
    removeObject: .int
endproc

# A pitch track for telling where the voice is: Praat's autocorrelation tracker in 5 ms steps
# with a voicing threshold of 0.6 (its default 0.45 takes the ringing of a burst, as of k, for
# a voice).
procedure voicePitch: .snd, .floor, .ceiling
    selectObject: .snd
    .pitch = To Pitch (ac): 0.005, .floor, 15, "no", 0.03, 0.6, 0.01, 0.35, 0.14, .ceiling
endproc

# The first voiced frame of a Pitch object from which 20 ms stay voiced (a stray voiced frame
# in the noise of a consonant is not the voice); undefined when there is none.
procedure voiceStart: .pitch
    selectObject: .pitch
    .frames = Get number of frames
    .step = Get time step
    .need = round (0.02 / .step)
    .t = undefined
    .run = 0
    for .j to .frames
        .v = Get value in frame: .j, "Hertz"
        if .v = undefined
            .run = 0
        else
            .run += 1
            if .run >= .need and .t = undefined
                .t = Get time from frame number: .j - .need + 1
            endif
        endif
    endfor
endproc

# The r-colour of er: the third formant glides down to .hz from .from of the voicing on (over
# 80 ms), by LPC analysis and resynthesis of the syllable below 5.5 kHz.
procedure rColour: .snd, .hz, .from
    selectObject: .snd
    .dur = Get total duration
    .pitch = To Pitch: 0.005, 75, 600
    @voicedSpan: .pitch
    removeObject: .pitch
    .v0 = voicedSpan.t0
    .v1 = voicedSpan.t1
    if .v1 <= .v0
        .v0 = 0
        .v1 = .dur
    endif
    .ts = .v0 + .from * (.v1 - .v0)
    selectObject: .snd
    .level = Get intensity (dB)
    .low = Resample: 11000, 50
    .lpc = To LPC (burg): 12, 0.025, 0.005, 50
    selectObject: .low, .lpc
    .source = Filter (inverse)
    selectObject: .lpc
    .formant = To Formant
    .ramp$ = "min (1, max (0, (x - " + string$ (.ts) + ") / 0.08))"
    Formula (frequencies): "if row = 3 then self + (" + string$ (.hz) + " - self) * " + .ramp$ + " else self fi"
    .lpc2 = To LPC: 11000
    selectObject: .source, .lpc2
    .filtered = Filter: "no"
    .result = Resample: rate, 50
    Scale intensity: .level
    removeObject: .low, .lpc, .source, .formant, .lpc2, .filtered
endproc

# Aspiration drawn out: when the consonant before the voice (from the first sound to the
# voicing) is shorter than .target, more of its own noise is let in after its first 40 %:
# short pieces of the aspiration taken from places spread over its later half (every other one played
# backwards), joined with cross-fades. Stretching the noise by overlap-add instead repeats
# its windows, and the repeats buzz like a voice.
procedure aspirate: .snd, .target
    .result = .snd
    @soundSpan: .snd, 35
    .c0 = soundSpan.t0
    @voicePitch: .snd, 75, 600
    @voiceStart: voicePitch.pitch
    removeObject: voicePitch.pitch
    .c1 = voiceStart.t
    if .c1 <> undefined and .c1 - .c0 > 0.025 and .c1 - .c0 < .target
        .extra = .target - (.c1 - .c0)
        .cut = .c0 + 0.4 * (.c1 - .c0)
        .fade = 0.004
        # The pieces come from the later half, past the burst (whose ringing the pitch
        # tracker can take for a voice).
        .from = .c0 + 0.5 * (.c1 - .c0)
        .span = .c1 - 0.005 - .from
        .chunk = min (0.015, .span)
        selectObject: .snd
        .dur = Get total duration
        # Made in the order they are joined (Concatenate takes the list order).
        .head = Extract part: 0, .cut, "rectangular", 1, "no"
        .k = 0
        .made = 0
        while .made < .extra
            .k += 1
            .golden = .k * 0.618034
            .start = .from + (.span - .chunk) * (.golden - floor (.golden))
            selectObject: .snd
            .piece [.k] = Extract part: .start, .start + .chunk, "rectangular", 1, "no"
            if .k mod 2 = 0
                Reverse
            endif
            .made += .chunk - .fade
        endwhile
        selectObject: .snd
        .rest = Extract part: .cut, .dur, "rectangular", 1, "no"
        selectObject: .head
        for .j to .k
            plusObject: .piece [.j]
        endfor
        plusObject: .rest
        .result = Concatenate with overlap: .fade
        removeObject: .head, .rest
        for .j to .k
            removeObject: .piece [.j]
        endfor
    endif
endproc

procedure shapeSyllable: .snd, .len, .np
    selectObject: .snd
    .dur = Get total duration
    .pitch = To Pitch: 0.005, 75, 600
    @voicedSpan: .pitch
    @voiceStart: .pitch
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
    @voicePitch: .snd, 75, 600
    @voiceStart: voicePitch.pitch
    removeObject: voicePitch.pitch
    .voice = voiceStart.t
    selectObject: .snd
    .man = To Manipulation: 0.01, 75, 600
    # No pulses before the voice: overlap-add would make the noise of an aspiration periodic
    # (a buzz) wherever the tracker found a little voicing in it.
    if .voice <> undefined and .voice > 0.01
        .pulses = Extract pulses
        Remove points between: 0, .voice - 0.003
        selectObject: .man, .pulses
        Replace pulses
        removeObject: .pulses
    endif
    selectObject: .man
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
    if hold > 0
        .len = max (.len, hold / (.v1 - .v0))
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
    .voicing = .v1 - .v0
    .full0 = .v0
    # Measured where it is heard: the loud part of the voicing.
    @loudSpan: .clip
    if loudSpan.t1 > loudSpan.t0
        .v0 = max (.v0, loudSpan.t0)
        .v1 = min (.v1, loudSpan.t1)
    endif
    selectObject: .pitch
    appendInfoLine: "measure ", fixed$ (.v1 - .v0, 4), " ", fixed$ (.dur, 4)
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
    appendInfoLine: "voicing ", fixed$ (.voicing, 4)
    # The voice onset: from the first sound to the voice.
    @soundSpan: .clip, 35
    @voicePitch: .clip, .floor, high * 1.5
    @voiceStart: voicePitch.pitch
    removeObject: voicePitch.pitch
    if voiceStart.t <> undefined
        appendInfoLine: "onset ", fixed$ (voiceStart.t - soundSpan.t0, 4)
    endif
    removeObject: .pitch
    if formant
        selectObject: .clip
        .fmt = To Formant (burg): 0.005, 5, 5500, 0.025, 50
        .w = voicedSpan.t1 - .full0
        .a = Get mean: 3, .full0, .full0 + 0.15 * .w, "hertz"
        .b = Get mean: 3, .full0 + 0.6 * .w, voicedSpan.t1, "hertz"
        removeObject: .fmt
        appendInfoLine: "f3 ", fixed$ (.a, 0), " ", fixed$ (.b, 0)
    endif
endproc

# The longest stretch more than 35 dB below the clip's peak inside any phrase of two
# syllables or more, from its first sound to the loudest moment of its last syllable (past
# every join, before the slow fading of its end).
procedure phraseGaps: .clip
    .longest = -1
    selectObject: .clip
    .int = To Intensity: 100, 0.005, "yes"
    .top = Get maximum: 0, 0, "Parabolic"
    .step = Get time step
    for .p to phrases
        if phraseSyllables [.p] >= 2
            .f0 = Get frame number from time: phraseStart [.p]
            .f1 = Get frame number from time: lastPeak [.p]
            .f0 = max (1, ceiling (.f0))
            .frames = Get number of frames
            .f1 = min (.frames, floor (.f1))
            .first = 0
            .last = .f1
            for .j from .f0 to .f1
                .v = Get value in frame: .j
                if .v <> undefined and .v > .top - 35 and .first = 0
                    .first = .j
                endif
            endfor
            .run = 0
            .longest = max (.longest, 0)
            if .first = 0
                .last = -1
            endif
            for .j from .first to .last
                .v = Get value in frame: .j
                if .v = undefined or .v <= .top - 35
                    .run += 1
                    .longest = max (.longest, .run * .step)
                else
                    .run = 0
                endif
            endfor
        endif
    endfor
    removeObject: .int
    if .longest >= 0
        appendInfoLine: "gap ", fixed$ (.longest, 4)
    endif
endproc
