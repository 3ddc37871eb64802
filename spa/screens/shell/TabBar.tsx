import { useTranslation } from 'react-i18next';
import { NavLink, useLocation, useNavigate } from 'react-router-dom';
import { Menu } from '@/ui/Menu';
import { TAB_BAR_ITEMS, TAB_BAR_MORE_ITEMS } from './navigation';

/** The narrow window's way to every list the wide sidebar offers: tabs, and the rest under "More". */
export function TabBar() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const inMore = TAB_BAR_MORE_ITEMS.some((item) => pathname === item.to);
  return (
    <nav className="tab-bar" aria-label={t('shell.navigation')} data-testid="tab-bar">
      {TAB_BAR_ITEMS.map((tab) => (
        <NavLink key={tab.to} to={tab.to} className="tab-bar__tab">
          {t(tab.title)}
        </NavLink>
      ))}
      <Menu
        label={t('common.more')}
        align="end"
        testId="tab-bar-more"
        trigger={
          <button type="button" className={`tab-bar__tab${inMore ? ' active' : ''}`}>
            {t('common.more')}
          </button>
        }
        items={TAB_BAR_MORE_ITEMS.map((item) => ({ label: t(item.title), onSelect: () => void navigate(item.to) }))}
      />
    </nav>
  );
}
