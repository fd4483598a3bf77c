# Bash completion for tambrix and tambrix-list.
#
# The switches and long options come from the program's own --help, read
# when completing, so that new options appear without a change here.

# Prints the switches and long options that "$1 --help" lists, one a line;
# "--name=" for an option that takes a value.
_tambrix_options()
{
    local program=${1/#\~/$HOME} line name
    if [[ $program != */* ]] || [[ ! -x $program ]]; then
        program=$(type -P -- "${program##*/}") || return 0
    fi
    while IFS= read -r line; do
        if [[ $line =~ ^[[:space:]]+(-[A-Za-z])[[:space:]]+= ]]; then
            printf '%s\n' "${BASH_REMATCH[1]}"
        elif [[ $line =~ ^[[:space:]]+(--[A-Za-z][-A-Za-z0-9]*)(\[?=)? ]]; then
            name=${BASH_REMATCH[1]}
            case ${BASH_REMATCH[2]} in
                '') printf '%s\n' "$name" ;;
                '=') printf '%s\n' "$name=" ;;
                *) printf '%s\n' "$name" "$name=" ;;
            esac
        elif [[ $line =~ ^[[:space:]]+--[[:space:]] ]]; then
            printf '%s\n' --
        fi
    done < <("$program" --help 2>/dev/null </dev/null)
}

# Prints the values that "$1 --help" lists for the long option $2 as
# "--name=one|two" or "--name[=one|two]"; nothing for a value like FILE.
_tambrix_values()
{
    local program=${1/#\~/$HOME} option=$2 line values
    if [[ $program != */* ]] || [[ ! -x $program ]]; then
        program=$(type -P -- "${program##*/}") || return 0
    fi
    while IFS= read -r line; do
        if [[ $line =~ ^[[:space:]]+"$option"\[?=([A-Za-z0-9_-]+(\|[A-Za-z0-9_-]+)+)\]?([[:space:]]|$) ]]; then
            IFS='|' read -ra values <<<"${BASH_REMATCH[1]}"
            printf '%s\n' "${values[@]}"
        fi
    done < <("$program" --help 2>/dev/null </dev/null)
}

# Adds the folders and the files ending in one of the extensions (in any
# case) that start with $1.
_tambrix_files()
{
    local cur=$1 file extension
    shift
    compopt -o filenames 2>/dev/null
    while IFS= read -r file; do
        if [[ -d $file ]]; then
            COMPREPLY+=("$file")
            continue
        fi
        for extension in "$@"; do
            if [[ ${file,,} == *."$extension" ]]; then
                COMPREPLY+=("$file")
                break
            fi
        done
    done < <(compgen -f -- "$cur")
}

# Adds the files (-f) or folders (-d) that start with $1, hidden ones only
# when $1 asks for them.
_tambrix_names()
{
    local cur=$1 name
    compopt -o filenames 2>/dev/null
    while IFS= read -r name; do
        [[ ${name##*/} == .* && ${cur##*/} != .* ]] && continue
        COMPREPLY+=("$name")
    done < <(compgen "$2" -- "$cur")
}

_tambrix()
{
    local command=$1 cur=${COMP_WORDS[COMP_CWORD]} word i
    local positional=0 ended=0 output=tap
    COMPREPLY=()
    # Bash splits "--name=value" at the "=": a value is no file name.
    local option=
    if [[ $cur == = ]]; then
        option=${COMP_WORDS[COMP_CWORD-1]}
        cur=
    elif [[ ${COMP_WORDS[COMP_CWORD-1]} == = ]]; then
        option=${COMP_WORDS[COMP_CWORD-2]}
    fi
    if [[ -n $option ]]; then
        local IFS=$'\n'
        case $option in
            --screen | --code | --block | --headerless)
                # The value begins with a file's name.
                _tambrix_names "$cur" -f ;;
            --blocks)
                _tambrix_names "$cur" -d ;;
            --?*)
                COMPREPLY=($(compgen -W "$(_tambrix_values "$command" "$option")" -- "$cur")) ;;
        esac
        return 0
    fi
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((!ended)) && [[ $word == = ]]; then
            # tambrix's FileOut takes the extension of its --format.
            if [[ ${COMP_WORDS[i-1]} == --format ]]; then
                case ${COMP_WORDS[i+1]} in
                    plus3dos) output=p3d ;;
                    ?*) output=${COMP_WORDS[i+1]} ;;
                esac
            fi
            ((i++))
        elif ((ended)) || [[ $word != -?* ]]; then
            ((positional++))
        elif [[ $word == -- ]]; then
            ended=1
        fi
    done
    if ((!ended)) && [[ $cur == -* ]]; then
        local IFS=$'\n'
        COMPREPLY=($(compgen -W "$(_tambrix_options "$command")" -- "$cur"))
        if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
            compopt -o nospace 2>/dev/null
        fi
        return 0
    fi
    # FileIn, then FileOut: a listing and a tape, or the other way round.
    case ${command##*/}:$positional in
        tambrix-list:0) _tambrix_files "$cur" tap ;;
        tambrix-list:1) _tambrix_files "$cur" bas zxbas ;;
        *:0) _tambrix_files "$cur" bas zxbas ;;
        *:1) _tambrix_files "$cur" "$output" ;;
    esac
    return 0
}

complete -F _tambrix tambrix tambrix-list
