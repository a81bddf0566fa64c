// Browser script of the paged web survey pages. The pages call these
// functions from the event attributes of their answer fields; the field
// names follow the survey's naming: "Q0012S003" is the question and scale
// part, followed by "M" and a three-digit box value for a checkbox of a
// multiple-answer scale (253 the "no answer" box, 254 the Other box), "MO"
// for the Other text of such a scale, and "C" for the radio buttons of a
// single-answer scale ("CO" its Other text).

// Set by the send button's onclick before the form is submitted; only a
// press of the send button asks for confirmation.
var g_wassendans = false;

// Clears the explicit "no answer" box of the question once another answer
// box is checked.
function clearexplicitna(form, prefix) {
    var na = form.elements[prefix + "M253"];
    if (na && na.checked) na.checked = false;
}

// The "no answer" box was checked: clears every other box of the question
// and its Other text.
function clearques(form, prefix) {
    var boxPrefix = prefix + "M";
    for (var i = 0; i < form.elements.length; i++) {
        var e = form.elements[i];
        if (!e.name || e.name.indexOf(boxPrefix) != 0) continue;
        var rest = e.name.substring(boxPrefix.length);
        if (e.type == "checkbox") {
            if (rest != "253") e.checked = false;
        } else if (rest == "O") {
            e.value = "";
        }
    }
}

// Typing into the Other text of a single-answer scale selects the radio
// button with the given value.
function setradio(form, prefix, value) {
    var group = form.elements[prefix + "C"];
    if (!group) return;
    if (group.length === undefined) {
        if (group.value == value) group.checked = true;
        return;
    }
    for (var i = 0; i < group.length; i++) {
        if (group[i].value == value) group[i].checked = true;
    }
}

// Cuts a text area at its limit of characters.
function textlimit(field, limit) {
    if (field && field.value.length > limit) field.value = field.value.substring(0, limit);
}

// The form's onsubmit: asks the respondent to confirm sending the answers
// when the send button was pressed; any other button submits at once.
function asksend(text) {
    if (!g_wassendans) return true;
    g_wassendans = false;
    return window.confirm(text);
}
