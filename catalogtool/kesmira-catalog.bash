# bash completion for kesmira-catalog

_kesmira_catalog()
{
    local cur prev command
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}

    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -W 'list export check --help --version' -- "$cur"))
        return
    fi
    command=${COMP_WORDS[1]}

    case $prev in
        --format)
            COMPREPLY=($(compgen -W 'm3u xspf' -- "$cur"))
            return ;;
        -o|--output|--targets)
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        --timeout|--jobs)
            return ;;
    esac

    case $command in
        list) COMPREPLY=($(compgen -W '--favourites --recent --json --show-passwords --help' -- "$cur")) ;;
        export) COMPREPLY=($(compgen -W '--format --favourites -o --output --show-passwords --help' -- "$cur")) ;;
        check) COMPREPLY=($(compgen -W '--timeout --jobs --json --targets --help' -- "$cur")) ;;
    esac
}
complete -F _kesmira_catalog kesmira-catalog
