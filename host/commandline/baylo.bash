# bash completion for baylo's command line.

_baylo_presets()
{
    baylo preset list 2>/dev/null | cut -f4
}

_baylo()
{
    local cur prev words cword
    _init_completion 2>/dev/null || {
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD-1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    }
    local commands="status mode get set spacer reset preset log undo redo history help"
    local settings="showHidden autohideOn ahSpeed effect pos showRecents showIndicators minimizeToApp size magnification magSize ahDelay scrollToOpen springLoad groupWindows"
    local i first="" second=""
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            -*) ;;
            *) if [ -z "$first" ]; then first=${words[i]}; elif [ -z "$second" ]; then second=${words[i]}; fi ;;
        esac
    done
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--yes --verbose --help --json --follow --clear --script --profile --version" -- "$cur"))
        return
    fi
    case $first in
        "") COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        mode) [ -z "$second" ] && COMPREPLY=($(compgen -W "normal minimal" -- "$cur")) ;;
        get) [ -z "$second" ] && COMPREPLY=($(compgen -W "$settings mode" -- "$cur")) ;;
        set)
            if [ -z "$second" ]; then
                COMPREPLY=($(compgen -W "$settings" -- "$cur"))
            else
                case $second in
                    effect) COMPREPLY=($(compgen -W "genie scale suck" -- "$cur")) ;;
                    pos) COMPREPLY=($(compgen -W "left bottom right" -- "$cur")) ;;
                    size|magSize|ahSpeed|ahDelay) ;;
                    *) COMPREPLY=($(compgen -W "true false" -- "$cur")) ;;
                esac
            fi ;;
        help) [ -z "$second" ] && COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        preset)
            case $second in
                "") COMPREPLY=($(compgen -W "list save load delete rename export import" -- "$cur")) ;;
                import) COMPREPLY=($(compgen -f -- "$cur")) ;;
                load|delete|rename|export)
                    if [ "$prev" = "$second" ]; then
                        local IFS=$'\n'
                        COMPREPLY=($(compgen -W "$(_baylo_presets)" -- "$cur"))
                    elif [ "$second" = export ]; then
                        COMPREPLY=($(compgen -f -- "$cur"))
                    fi ;;
            esac ;;
    esac
}
complete -F _baylo baylo
