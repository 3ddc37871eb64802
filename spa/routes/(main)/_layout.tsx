import { MainLayout } from '@/screens/MainLayout';

export default MainLayout;
